# The programs the project ships: the game and every executable of tools/*/ that lands
# in the build folder (helpers that only run during the build go to build/buildtools).
# A new tool joins the menu metadata, the tests of --help and --version and the package
# just by being built there.
function(keth_shipped_programs out)
  set(programs keth)
  file(GLOB tool_lists ${CMAKE_SOURCE_DIR}/tools/*/CMakeLists.txt)
  foreach(tool_list ${tool_lists})
    get_filename_component(tool_dir ${tool_list} DIRECTORY)
    get_property(targets DIRECTORY ${tool_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      get_target_property(where ${target} RUNTIME_OUTPUT_DIRECTORY)
      if(type STREQUAL "EXECUTABLE" AND where STREQUAL CMAKE_BINARY_DIR)
        list(APPEND programs ${target})
      endif()
    endforeach()
  endforeach()
  set(${out} ${programs} PARENT_SCOPE)
endfunction()

# A tool that ships: keth_tool_program(TOOL LIBRARY) builds TOOL from the main.cpp of the
# calling tools/ folder, linked with the tool's LIBRARY (which holds every other piece, so
# that the tests can link it too), into the build folder, and installs it with the tools.
function(keth_tool_program tool library)
  add_executable(${tool} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(${tool} PRIVATE ${library})
  install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
