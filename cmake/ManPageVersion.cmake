# Writes a manual page with the project's version in its title line: the source's
# ".TH NAME SECTION DATE keth ..." becomes ".TH NAME SECTION DATE "keth VERSION" ...".
# Run at build time: cmake -DPAGE=<source> -DOUT=<page> -DVERSION=<x.y.z> -P ManPageVersion.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${PAGE} text)
string(REGEX REPLACE "\n\\.TH ([^ \n]+) ([^ \n]+) ([^ \n]+) keth " "\n.TH \\1 \\2 \\3 \"keth ${VERSION}\" "
       stamped "${text}")
if(stamped STREQUAL text)
  message(FATAL_ERROR "${PAGE}: no title line \".TH NAME SECTION DATE keth ...\" to put the version in")
endif()
file(WRITE ${OUT} "${stamped}")
