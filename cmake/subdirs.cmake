# Adds every sub-folder (at any depth) of the calling folder that has a CMakeLists.txt of its own; the
# shared helpers of support/ first, as the others name their targets.
file(GLOB_RECURSE _zeral_lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
list(SORT _zeral_lists)
set(_zeral_support ${_zeral_lists})
list(FILTER _zeral_support INCLUDE REGEX "^support/")
list(FILTER _zeral_lists EXCLUDE REGEX "^support/")
foreach(_list IN LISTS _zeral_support _zeral_lists)
  get_filename_component(_dir ${_list} DIRECTORY)
  add_subdirectory(${_dir})
endforeach()
