# Writes a text file into a C++ header as one string constant named NAME.
# Run as: cmake -DINPUT=<text file> -DOUTPUT=<header> -DNAME=<constant> -P EmbedText.cmake
file(READ ${INPUT} text)
string(LENGTH "${text}" length)
set(out "// Made by the build from ${INPUT}; do not edit.\n#pragma once\n\ninline constexpr const char ${NAME}[] =\n")
# Raw string pieces keep the text as it is; the delimiter never occurs in these texts.
set(chunk 4000)
set(at 0)
while(at LESS length)
  string(SUBSTRING "${text}" ${at} ${chunk} piece)
  string(APPEND out "    R\"KETHBOOK(${piece})KETHBOOK\"\n")
  math(EXPR at "${at} + ${chunk}")
endwhile()
string(APPEND out "    \"\";\n")
file(WRITE ${OUTPUT} "${out}")
