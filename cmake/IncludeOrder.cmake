# Checks that includes run one way through the layers of the code: each folder of src/ may
# include its own headers and those of the layers below it, never a layer above or beside;
# a tool never includes another tool's headers (what two tools share belongs in src/);
# and inside a tool split into floors, a floor includes only its own and lower floors.
# Both "folder/..." and <folder/...> includes count. The layers match the libraries of
# cmake/Layers.cmake, whose link checks refuse the same faults at link time.
# Run as a test: cmake -DSOURCE_DIR=<repository> -P cmake/IncludeOrder.cmake
cmake_minimum_required(VERSION 3.25)

# The layers from the bottom up; folders on one line are one layer and may not include
# each other. src/main.cpp, tools/, art/, bench/ and tests/ stand above them all.
set(layer_0 game about station bitboard)
set(layer_1 machine rules)
set(layer_2 board png engine)
set(layer_3 exchange)
set(layer_4 players)
set(layer_5 flow)
set(layer_6 host)
set(top_layer 7)

# The floors of a tool, from the bottom up: floors_<tool>. A file at the tool's root
# (its main) stands above them.
set(floors_keth-mail store transport message check games desktop commands)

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
file(GLOB tool_lists RELATIVE ${SOURCE_DIR}/tools ${SOURCE_DIR}/tools/*/CMakeLists.txt)
set(tools "")
foreach(list ${tool_lists})
  get_filename_component(tool ${list} DIRECTORY)
  list(APPEND tools ${tool})
endforeach()

set(faults "")

# The included name of every #include line of `source`, quoted or in angle brackets.
function(included_names source out)
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  set(names "")
  foreach(line ${lines})
    string(REGEX MATCH "[\"<]([^\">]+)[\">]" unused "${line}")
    list(APPEND names "${CMAKE_MATCH_1}")
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Includes of src/ folders: never up or across.
function(check_layers source folder level)
  included_names(${source} names)
  foreach(name ${names})
    if(NOT name MATCHES "^([^/]+)/")
      continue()
    endif()
    set(target ${CMAKE_MATCH_1})
    if(target STREQUAL folder)
      continue()
    endif()
    layer_of(${target} target_level)
    if(target_level STREQUAL "")
      continue()  # not a folder of src/, e.g. <sys/...> or a library's own subfolder
    endif()
    if(NOT target_level LESS level)
      set(from "src/${folder}")
      if(folder STREQUAL "")
        set(from "the top")
      endif()
      list(APPEND faults "${source}: #include ${name} reaches up or across, from ${from}")
    endif()
  endforeach()
  set(faults ${faults} PARENT_SCOPE)
endfunction()

# Includes of a tool: none of another tool's headers, and its floors one way.
function(check_tool source tool)
  included_names(${source} names)
  get_filename_component(here ${SOURCE_DIR}/${source} DIRECTORY)
  set(floors ${floors_${tool}})
  set(own_floor "")
  if(source MATCHES "^tools/${tool}/([^/]+)/")
    list(FIND floors ${CMAKE_MATCH_1} own_floor)
  endif()
  foreach(name ${names})
    set(own FALSE)
    if(EXISTS ${SOURCE_DIR}/tools/${tool}/${name} OR EXISTS ${here}/${name})
      set(own TRUE)
    endif()
    foreach(other ${tools})
      if(NOT own AND NOT other STREQUAL tool AND EXISTS ${SOURCE_DIR}/tools/${other}/${name})
        list(APPEND faults "${source}: #include ${name} is a header of tools/${other}")
      endif()
    endforeach()
    if(own AND NOT own_floor STREQUAL "" AND NOT own_floor EQUAL -1 AND name MATCHES "^([^/]+)/")
      list(FIND floors ${CMAKE_MATCH_1} target_floor)
      if(target_floor GREATER own_floor)
        list(APPEND faults "${source}: #include ${name} reaches up a floor of tools/${tool}")
      endif()
    endif()
  endforeach()
  set(faults ${faults} PARENT_SCOPE)
endfunction()

foreach(source ${sources})
  if(source MATCHES "^src/([a-z_]+)/")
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
  check_layers(${source} "${folder}" ${level})
  if(source MATCHES "^tools/([^/]+)/")
    check_tool(${source} ${CMAKE_MATCH_1})
  endif()
  if(source MATCHES "^tools/([^/]+)/([^/]+)/" AND DEFINED floors_${CMAKE_MATCH_1})
    set(tool ${CMAKE_MATCH_1})
    set(floor ${CMAKE_MATCH_2})
    if(NOT floor IN_LIST floors_${tool})
      list(APPEND faults "${source}: the folder tools/${tool}/${floor} has no place in the floors")
    endif()
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n" report)
  message(FATAL_ERROR "Includes against the layer order "
    "(game, about, station and bitboard; machine and rules; board, png and engine; "
    "exchange; players; flow; host; then the programs), between tools, or against a "
    "tool's floors (keth-mail: ${floors_keth-mail}):\n${report}")
endif()
list(LENGTH sources count)
message(STATUS "Include order holds in ${count} files")
