# Checks that includes run one way through the layers of the code: each folder of src/ may
# include its own headers and those of the layers below it, never a layer above or beside.
# Run as a test: cmake -DSOURCE_DIR=<repository> -P cmake/IncludeOrder.cmake
cmake_minimum_required(VERSION 3.25)

# The layers from the bottom up; folders on one line are one layer and may not include
# each other. src/main.cpp, tools/, art/, bench/ and tests/ stand above them all.
set(layer_0 game about bitboard)
set(layer_1 presentation)
set(layer_2 board png)
set(layer_3 mail engine)
set(layer_4 players)
set(layer_5 flow)
set(layer_6 host)
set(top_layer 7)

function(layer_of folder out)
  foreach(level RANGE 0 6)
    if(folder IN_LIST layer_${level})
      set(${out} ${level} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "IncludeOrder.cmake needs -DSOURCE_DIR=<repository>")
endif()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
  ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp)

set(faults "")
foreach(source ${sources})
  string(REGEX MATCH "^src/([a-z_]+)/" in_src_folder "${source}")
  if(in_src_folder)
    set(folder ${CMAKE_MATCH_1})
    layer_of(${folder} level)
    if(level STREQUAL "")
      list(APPEND faults "${source}: the folder src/${folder} has no place in the layers")
      continue()
    endif()
  else()
    set(folder "")
    set(level ${top_layer})
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
  foreach(line ${lines})
    string(REGEX MATCH "\"([^\"/]+)/" unused "${line}")
    set(target ${CMAKE_MATCH_1})
    if(target STREQUAL folder)
      continue()
    endif()
    layer_of(${target} target_level)
    if(target_level STREQUAL "")
      continue()  # not a folder of src/, e.g. a library's own subfolder
    endif()
    if(NOT target_level LESS level)
      string(STRIP "${line}" line)
      list(APPEND faults "${source}: ${line} reaches up or across, from src/${folder}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" report)
  message(FATAL_ERROR "Includes against the layer order "
    "(game, about and bitboard, presentation, board and png, mail and engine, players, flow, host):\n${report}")
endif()
list(LENGTH sources count)
message(STATUS "Include order holds in ${count} files")
