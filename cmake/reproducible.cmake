# Packages that two builds of the same files make byte for byte alike, and SHA256SUMS that lists them.
# Their date: SOURCE_DATE_EPOCH when the build is given one; else the last commit's, when the source
# folder is the top of a git checkout and git is there to ask; else a fixed date that needs no
# repository, so a tree unpacked from a source archive, copied or moved dates its packages alike
# wherever it is built (a checkout around the tree is not asked: its commit is not the tree's).
set(TAMBERLY_FIXED_RELEASE_DATE 315532800) # 1980-01-01 00:00 UTC, the earliest date a zip can hold
set(commit_time "")
find_program(TAMBERLY_GIT git NO_CMAKE_FIND_ROOT_PATH)
if(TAMBERLY_GIT)
  execute_process(COMMAND "${TAMBERLY_GIT}" -C "${PROJECT_SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE checkout_top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0)
    file(REAL_PATH "${checkout_top}" checkout_top)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_top)
    if(checkout_top STREQUAL source_top)
      execute_process(COMMAND "${TAMBERLY_GIT}" -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
                      OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(CPACK_TAMBERLY_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
elseif(commit_time MATCHES "^[0-9]+$")
  set(CPACK_TAMBERLY_SOURCE_DATE_EPOCH ${commit_time})
else()
  set(CPACK_TAMBERLY_SOURCE_DATE_EPOCH ${TAMBERLY_FIXED_RELEASE_DATE})
endif()
find_program(TAMBERLY_HOST_PYTHON3 NAMES python3 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(CPACK_TAMBERLY_PYTHON ${TAMBERLY_HOST_PYTHON3})
set(CPACK_TAMBERLY_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_config.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_finish.cmake)
