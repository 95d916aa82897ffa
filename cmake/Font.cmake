# The 8 x 14 code page 437 font is taken from Debian's console-setup-linux package
# (Uni2-VGA14.psf.gz) and turned into a C++ table at build time.
set(KETH_FONT_FILE "/usr/share/consolefonts/Uni2-VGA14.psf.gz" CACHE FILEPATH
    "PSF font with a Unicode table from which the 8 x 14 text font is built")
if(NOT EXISTS ${KETH_FONT_FILE})
  message(FATAL_ERROR
    "The text font ${KETH_FONT_FILE} is missing. Install the Debian package "
    "console-setup-linux (apt-get install console-setup-linux), or set KETH_FONT_FILE.")
endif()
add_executable(keth_font_table_gen ${CMAKE_SOURCE_DIR}/cmake/font_table_gen.cpp)
target_link_libraries(keth_font_table_gen PRIVATE ZLIB::ZLIB)
set_target_properties(keth_font_table_gen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/buildtools)
set(KETH_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/font_table.cpp)
add_custom_command(
  OUTPUT ${KETH_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND keth_font_table_gen ${KETH_FONT_FILE} ${KETH_FONT_SOURCE}
  DEPENDS keth_font_table_gen ${KETH_FONT_FILE}
  COMMENT "Building the code page 437 font table from ${KETH_FONT_FILE}")
