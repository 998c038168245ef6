# Run by CPack once the program's files are laid out, before they are packed. The program is stripped
# without a time stamp in its header, signed when a certificate was given, and every file takes the
# time of the last commit, so two packages of one commit are the same bytes.
file(GLOB_RECURSE staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(SORT staged)
foreach(file IN LISTS staged)
  if(file MATCHES "\\.exe$")
    # strip puts the time in the header unless SOURCE_DATE_EPOCH says otherwise.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 "${CPACK_TAMBERLY_STRIP}" "${file}"
                    COMMAND_ERROR_IS_FATAL ANY)
    if(CPACK_TAMBERLY_SIGN)
      execute_process(COMMAND ${CPACK_TAMBERLY_SIGN} "${file}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endif()
endforeach()
execute_process(COMMAND touch --no-dereference --date=@${CPACK_TAMBERLY_SOURCE_DATE_EPOCH} ${staged}
                        "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
