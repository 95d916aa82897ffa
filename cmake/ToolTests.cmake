# Hooks a tool onto the test programs that use it: keth_tool_tests(TOOL LIBRARY MACRO
# TEST_PROGRAMS...) makes each of them link the tool's library, be built after the tool,
# and know the built tool's path by the compile definition MACRO. The test programs are
# made later (tests/ is added last), so the hook runs at the end of the configuration;
# a test program that is not built (KETH_TESTS=OFF) is passed over.
function(keth_tool_tests tool library macro)
  # A deferred call reads its arguments when it runs, so the values are written into it.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
    CALL keth_attach_tool_tests [[${tool}]] [[${library}]] [[${macro}]] ${ARGN})")
endfunction()

function(keth_attach_tool_tests tool library macro)
  foreach(test_program ${ARGN})
    if(TARGET ${test_program})
      target_link_libraries(${test_program} PRIVATE ${library})
      add_dependencies(${test_program} ${tool})
      target_compile_definitions(${test_program} PRIVATE ${macro}="$<TARGET_FILE:${tool}>")
    endif()
  endforeach()
endfunction()
