# Run at install time: writes the desktop entry with the path of the game program as it is
# installed (the prefix of `cmake --install --prefix` or of the Debian package), so that
# the menu starts the installed game wherever it went: the entry's Exec starts it as it
# is, its action "Play against the computer" with --computer.
# Expects KETH_DESKTOP_IN, KETH_DESKTOP_OUT, KETH_GAMES_DIR and KETH_APP_ID.
if(IS_ABSOLUTE "${KETH_GAMES_DIR}")
  set(program "${KETH_GAMES_DIR}/keth")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${KETH_GAMES_DIR}/keth")
endif()
# Exec takes a program path as is when it holds no blank or other reserved character;
# otherwise it goes in double quotes with ", `, $ and \ escaped.
if(program MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" program "${program}")
  foreach(special "\"" "`" "$")
    string(REPLACE "${special}" "\\${special}" program "${program}")
  endforeach()
  set(program "\"${program}\"")
  # The desktop file's own escape: a backslash is written twice more.
  string(REPLACE "\\" "\\\\" program "${program}")
endif()
set(KETH_DESKTOP_EXEC "${program}")
configure_file("${KETH_DESKTOP_IN}" "${KETH_DESKTOP_OUT}" @ONLY)
