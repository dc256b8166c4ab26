# Turns BMP files into a C++ table of bitmap resources: each resource is the file without its 14-byte
# file header (the DIB header, palette and bits), as a resource compiler stores a bitmap.
#   cmake -DOUT=file.cpp -DFOLDER=dir -DPICTURES=id:file,id:file... -P embed_bitmaps.cmake
string(REPLACE "," ";" _items "${PICTURES}")
set(_arrays "")
set(_table "")
set(_count 0)
foreach(_item IN LISTS _items)
  string(REPLACE ":" ";" _pair "${_item}")
  list(GET _pair 0 _id)
  list(GET _pair 1 _file)
  file(READ ${FOLDER}/${_file} _hex HEX)
  string(SUBSTRING "${_hex}" 0 4 _magic)
  if(NOT _magic STREQUAL "424d")
    message(FATAL_ERROR "${_file} is not a BMP file")
  endif()
  string(SUBSTRING "${_hex}" 28 -1 _hex)
  string(LENGTH "${_hex}" _length)
  math(EXPR _bytes "${_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _data "${_hex}")
  # Sixteen bytes a line.
  string(REPEAT "0x[0-9a-f][0-9a-f]," 16 _line)
  string(REGEX REPLACE "(${_line})" "\\1\n    " _data "${_data}")
  string(APPEND _arrays "// ${_file}\nconst uint8_t kBitmap${_id}[${_bytes}] = {\n    ${_data}\n};\n\n")
  string(APPEND _table "    {${_id}, kBitmap${_id}, ${_bytes}},\n")
  math(EXPR _count "${_count} + 1")
endforeach()
file(WRITE ${OUT}.new "// Generated from resources/bitmaps by cmake/embed_bitmaps.cmake; do not edit.\n"
  "#include \"resources/bitmaps/program_bitmaps.h\"\n\nnamespace {\n\n${_arrays}}  // namespace\n\n"
  "const BitmapResource g_programBitmaps[] = {\n${_table}};\nconst int g_programBitmapCount = ${_count};\n")
file(RENAME ${OUT}.new ${OUT})
