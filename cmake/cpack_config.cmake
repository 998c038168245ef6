# Read by CPack before each package is made. Whatever the packaging tools date, they date by the last
# commit.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_TAMBERLY_SOURCE_DATE_EPOCH})

# With a code-signing certificate and its key, given to the
# build (TAMBERLY_SIGN_CERT, TAMBERLY_SIGN_KEY) or to cpack (-D CPACK_TAMBERLY_SIGN_CERT=...), the
# program, the installer and the uninstaller it writes are signed; without them nothing is.
foreach(setting IN ITEMS CERT KEY TIMESTAMP_URL)
  if(NOT CPACK_TAMBERLY_SIGN_${setting} AND DEFINED ENV{TAMBERLY_SIGN_${setting}})
    set(CPACK_TAMBERLY_SIGN_${setting} "$ENV{TAMBERLY_SIGN_${setting}}")
  endif()
endforeach()
set(CPACK_TAMBERLY_SIGN "")
set(CPACK_TAMBERLY_NSIS_SIGN "")
if(CPACK_TAMBERLY_SIGN_CERT AND CPACK_TAMBERLY_SIGN_KEY)
  find_program(CPACK_TAMBERLY_OSSLSIGNCODE osslsigncode)
  if(NOT CPACK_TAMBERLY_OSSLSIGNCODE)
    message(FATAL_ERROR "A certificate was given but osslsigncode is not installed")
  endif()
  set(timestamp "${CPACK_TAMBERLY_SIGN_TIMESTAMP_URL}")
  if(NOT timestamp)
    set(timestamp none)
  endif()
  set(CPACK_TAMBERLY_SIGN "${CPACK_TAMBERLY_SOURCE_DIR}/cmake/sign_windows.sh" "${CPACK_TAMBERLY_OSSLSIGNCODE}"
                          "${CPACK_TAMBERLY_SIGN_CERT}" "${CPACK_TAMBERLY_SIGN_KEY}" "${timestamp}")
  list(JOIN CPACK_TAMBERLY_SIGN "\" \"" command)
  # makensis runs these on the installer and on the uninstaller it embeds, with the file as %1.
  set(CPACK_TAMBERLY_NSIS_SIGN "!finalize '\"${command}\" \"%1\"' = 0\n  !uninstfinalize '\"${command}\" \"%1\"' = 0")
endif()
