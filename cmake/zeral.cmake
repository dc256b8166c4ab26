# Build conventions shared by every folder.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(ZERAL_WARNINGS -Wall -Wextra -Wnon-virtual-dtor -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ZERAL_WARNINGS -Wshadow=local)
endif()
if(ZERAL_WERROR)
  list(APPEND ZERAL_WARNINGS -Werror)
endif()

if(ZERAL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZERAL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZERAL_FUZZ needs clang")
  endif()
  # Libraries get coverage instrumentation; only the fuzz targets link libFuzzer's main. Undefined
  # behaviour ends the run as a fault does, so that the fuzzer keeps the input and a replay fails.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The repository root is the include root: #include "engine/file/file.h".
set(ZERAL_ROOT ${CMAKE_SOURCE_DIR})

# The leak checker's suppressions (scripts/leak-sanitizer.supp, the system libraries' own leaks) are
# compiled into every sanitized program, as the function the checker asks for them, so that each run
# uses the one list however it is started; beside them the sanitizer's defaults
# (cmake/sanitizer_defaults.cpp). A line of the file that is neither a comment nor a suppression stops
# the configure (cmake/leak_suppressions.cmake).
if(ZERAL_SANITIZE OR ZERAL_FUZZ)
  set(ZERAL_LEAK_SUPPRESSIONS ${ZERAL_ROOT}/scripts/leak-sanitizer.supp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZERAL_LEAK_SUPPRESSIONS})
  set(ZERAL_LEAK_SOURCE ${CMAKE_BINARY_DIR}/leak_suppressions.cpp)
  include(${ZERAL_ROOT}/cmake/leak_suppressions.cmake)
  add_library(zeral_leak_suppressions OBJECT ${CMAKE_BINARY_DIR}/leak_suppressions.cpp
              ${ZERAL_ROOT}/cmake/sanitizer_defaults.cpp)
  # The unwinder's entry points that sanitizer_defaults.cpp replaces are found by the libraries that
  # call them only when the program exports them.
  target_link_options(zeral_leak_suppressions INTERFACE
    -Wl,--export-dynamic-symbol=__register_frame,--export-dynamic-symbol=__deregister_frame)
  # Programs only: a static library given the object would carry a copy of it into each program.
  link_libraries($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:zeral_leak_suppressions>)
endif()

# zeral_library(NAME [DEPS lib...] [PKG pkg-config-module...] [EXCLUDE file...])
# One static library from the .cpp files of the calling folder (not its sub-folders).
function(zeral_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PKG;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_compile_options(${name} PRIVATE ${ZERAL_WARNINGS})
  target_include_directories(${name} PUBLIC ${ZERAL_ROOT})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  foreach(pkg IN LISTS ARG_PKG)
    zeral_pkg(target ${pkg})
    target_link_libraries(${name} PUBLIC ${target})
  endforeach()
endfunction()

# zeral_tool(NAME SOURCES... [DEPS lib...]): a content tool, built as build/tools/NAME.
function(zeral_tool name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${ZERAL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endfunction()

# zeral_pkg(VAR module): an imported target for a pkg-config module, made once.
function(zeral_pkg out pkg)
  string(MAKE_C_IDENTIFIER ${pkg} id)
  if(NOT TARGET PkgConfig::${id})
    pkg_check_modules(${id} REQUIRED IMPORTED_TARGET GLOBAL ${pkg})
  endif()
  set(${out} PkgConfig::${id} PARENT_SCOPE)
endfunction()

# zeral_needs(WHO target...): stops the configure when a target that WHO needs is defined nowhere (a
# renamed or lost tool or library), rather than leaving it to a link that takes the name for a system
# library, or to a script that runs the tool by its path.
function(zeral_needs who)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      message(FATAL_ERROR "${who} needs the target ${target}, which no folder defines")
    endif()
  endforeach()
endfunction()

# The tools demo/build.sh runs from the build folder's tools/.
set(ZERAL_DEMO_TOOLS pactool scriptasm gamedata anitool picturetool soundtool retext movietool)

# zeral_test(NAME [DEMO] [DEPS lib...]): one GoogleTest executable from the .cpp files of the calling
# test folder, registered with CTest test by test. DEMO: its tests play the demo game, which the run
# builds once for all of them with the demo's tools (zeral_demo_tests).
function(zeral_test name)
  cmake_parse_arguments(ARG "DEMO" "" "DEPS" ${ARGN})
  zeral_needs(${name} ${ARG_DEPS})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${ZERAL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zeral_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  if(ARG_DEMO)
    add_dependencies(${name} ${ZERAL_DEMO_TOOLS})
    zeral_demo_tests(${name}_TESTS "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy" 20)
  endif()
endfunction()

# zeral_demo_tests(LIST ENVIRONMENT COST): the tests discovered into LIST (gtest_discover_tests'
# TEST_LIST, called just before) wait for the demo built once for the run (the fixture of
# tests/CMakeLists.txt) and copy it (tests/support/demo_folder.h), with the variables of ENVIRONMENT.
# COST puts them ahead of shorter tests, so that a parallel run does not end waiting for one of them
# started last (a clean build has no timings of earlier runs). Set after discovery, by a file that
# CTest reads once the tests are known: the discovery's own PROPERTIES keep one variable only.
set(ZERAL_DEMO_FIXTURE zeral_demo)
function(zeral_demo_tests list environment cost)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${list}_demo.cmake)
  file(WRITE ${file} "if(${list})\n  set_tests_properties(\${${list}} PROPERTIES\n"
    "    ENVIRONMENT \"${environment};ZERAL_DEMO_BUILT=${CMAKE_BINARY_DIR}/demo-shared\"\n"
    "    FIXTURES_REQUIRED ${ZERAL_DEMO_FIXTURE} COST ${cost})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# zeral_fuzz(NAME SOURCE [DEPS lib...]): one libFuzzer target.
function(zeral_fuzz name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE ${ZERAL_WARNINGS} -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY ZERAL_FUZZ_TARGETS ${name})
endfunction()

# zeral_bench(NAME SOURCE [DEPS lib...]): one Google Benchmark executable.
function(zeral_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  zeral_needs(${name} ${ARG_DEPS})
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE ${ZERAL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
