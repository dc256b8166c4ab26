# Adds every sub-folder (at any depth) of the calling folder that has a CMakeLists.txt of its own.
file(GLOB_RECURSE _zeral_lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
list(SORT _zeral_lists)
foreach(_list IN LISTS _zeral_lists)
  get_filename_component(_dir ${_list} DIRECTORY)
  add_subdirectory(${_dir})
endforeach()
