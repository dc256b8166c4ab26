# Builds the demo game once for every test of a run that plays it (a CTest fixture): into a scratch
# folder that takes its name only once whole, so that no test copies a half-built or stale game.
#   cmake -DSOURCE=dir -DBUILD=dir -DOUT=dir -P demo_shared.cmake
file(REMOVE_RECURSE ${OUT} ${OUT}.new)
execute_process(COMMAND ${SOURCE}/demo/build.sh ${BUILD} ${OUT}.new
  RESULT_VARIABLE _status OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "demo/build.sh failed (${_status}):\n${_out}")
endif()
file(RENAME ${OUT}.new ${OUT})
message(STATUS "the demo for the tests is in ${OUT}")
