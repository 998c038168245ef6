# Run by CPack after each generator has made its package, before it is copied beside the others.
# The zip is written again with its entries sorted, dated by the last commit and without the
# access and change times libarchive adds, so two zips of one commit are the same bytes. SHA256SUMS
# beside the packages then lists every package there, in the form sha256sum -c reads.
cmake_policy(SET CMP0057 NEW) # if(... IN_LIST ...)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.zip$")
    execute_process(COMMAND "${CPACK_TAMBERLY_PYTHON}" "${CPACK_TAMBERLY_SOURCE_DIR}/cmake/fixed_zip.py"
                            "${package}" ${CPACK_TAMBERLY_SOURCE_DATE_EPOCH} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

set(hashes "")
set(made "")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME)
  list(APPEND made "${name}")
endforeach()
# The packages this generator made, from where it made them, and the others beside them already.
set(packages ${CPACK_PACKAGE_FILES})
file(GLOB existing "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.*")
foreach(old IN LISTS existing)
  get_filename_component(name "${old}" NAME)
  if(NOT name IN_LIST made)
    list(APPEND packages "${old}")
  endif()
endforeach()
foreach(package IN LISTS packages)
  file(SHA256 "${package}" hash)
  get_filename_component(name "${package}" NAME)
  list(APPEND hashes "${hash}  ${name}")
endforeach()
list(SORT hashes COMPARE STRING)
list(JOIN hashes "\n" sums)
file(WRITE "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS" "${sums}\n")
