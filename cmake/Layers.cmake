# The layers of src/: one library per folder, each linking only the layers below it.
#
# A folder's CMakeLists.txt says `keth_add_layer(keth_NAME LINKS lower libraries...)`; the
# root adds the folder with an add_subdirectory line. The library holds every *.cpp under
# the folder (and any SOURCES given) with src/ as its include root; a folder of headers
# only becomes an interface library. Every library with code is also linked whole into a
# small program of its own against only the libraries it names, so that a call into a
# layer it does not name fails the build instead of waiting for the include check.

function(keth_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS;SOURCES")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND sources ${arg_SOURCES})
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${arg_LINKS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
  keth_check_links(${name})
endfunction()

# Links every object of the library `name` into a program with nothing but the libraries
# the library itself names; an undefined symbol then stops the build. (Left out of the
# fuzz build, whose instrumentation expects libFuzzer in every program.)
function(keth_check_links name)
  if(KETH_FUZZ)
    return()
  endif()
  add_executable(${name}_links ${CMAKE_SOURCE_DIR}/cmake/link_check_main.cpp)
  target_link_libraries(${name}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  set_target_properties(${name}_links PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/buildtools/link-checks)
endfunction()
