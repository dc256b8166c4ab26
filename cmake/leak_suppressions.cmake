# Writes the leak checker's suppressions as the function it asks for them:
#   ZERAL_LEAK_SUPPRESSIONS  the list (scripts/leak-sanitizer.supp)
#   ZERAL_LEAK_SOURCE        the C++ file to write
# Included by cmake/zeral.cmake; also runs alone (cmake -DZERAL_LEAK_SUPPRESSIONS=... -DZERAL_LEAK_SOURCE=...
# -P cmake/leak_suppressions.cmake), as its test does. Each line of the list is a comment, blank or one
# suppression: any other stops with its line number rather than being left out of the list.
set(_supp ${ZERAL_LEAK_SUPPRESSIONS})
# The file's lines, each semicolon kept as a character of its own (a list would split there).
file(READ ${_supp} _whole)
string(ASCII 31 _semicolon)
string(REPLACE ";" "${_semicolon}" _whole "${_whole}")
string(REPLACE "\n" ";" _lines "${_whole}")
set(_text "")
set(_number 0)
foreach(_line IN LISTS _lines)
  math(EXPR _number "${_number} + 1")
  if(_line MATCHES "^leak:[^\"\\ \t\r${_semicolon}]+$")
    string(APPEND _text "           \"${_line}\\n\"\n")
  elseif(NOT _line MATCHES "^(#.*)?$")
    string(REPLACE "${_semicolon}" ";" _line "${_line}")
    message(FATAL_ERROR "${_supp}:${_number}: neither a comment nor a suppression (leak:PATTERN, "
                        "without quotes, backslashes, spaces or semicolons): ${_line}")
  endif()
endforeach()
file(CONFIGURE OUTPUT ${ZERAL_LEAK_SOURCE} CONTENT
  "// Made by cmake/leak_suppressions.cmake from scripts/leak-sanitizer.supp.\nextern \"C\" const char* __lsan_default_suppressions() {\n    return \"\"\n${_text};\n}\n")
