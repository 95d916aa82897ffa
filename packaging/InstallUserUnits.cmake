# Run at install time: writes the systemd user units of keth-mail with the path of the
# keth-mail program as it is installed (the prefix of `cmake --install --prefix` or of the
# Debian package). Expects KETH_UNITS_IN (the folder of the .in files), KETH_UNITS_OUT
# and KETH_BIN_DIR.
if(IS_ABSOLUTE "${KETH_BIN_DIR}")
  set(program "${KETH_BIN_DIR}/keth-mail")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${KETH_BIN_DIR}/keth-mail")
endif()
# ExecStart takes a path with blanks in double quotes, with " and \ escaped; "%" is
# written "%%" and "$" "$$", which systemd would otherwise expand.
string(REPLACE "%" "%%" program "${program}")
string(REPLACE "$" "$$" program "${program}")
if(program MATCHES "[ \t\"\\\\]")
  string(REPLACE "\\" "\\\\" program "${program}")
  string(REPLACE "\"" "\\\"" program "${program}")
  set(program "\"${program}\"")
endif()
set(KETH_MAIL_EXEC "${program}")
foreach(unit keth-mail-check.service keth-mail-check.timer)
  configure_file("${KETH_UNITS_IN}/${unit}.in" "${KETH_UNITS_OUT}/${unit}" @ONLY)
endforeach()
