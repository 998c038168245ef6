# Packages that two builds of one commit make byte for byte alike: their dates come from the last
# commit (or SOURCE_DATE_EPOCH when the build is given one), and SHA256SUMS lists them.
execute_process(COMMAND git -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct OUTPUT_VARIABLE commit_time
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(CPACK_TAMBERLY_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
elseif(commit_time)
  set(CPACK_TAMBERLY_SOURCE_DATE_EPOCH ${commit_time})
else()
  # Not a checkout and no date given: the earliest date a zip can hold.
  set(CPACK_TAMBERLY_SOURCE_DATE_EPOCH 315532800)
endif()
find_program(TAMBERLY_HOST_PYTHON3 NAMES python3 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(CPACK_TAMBERLY_PYTHON ${TAMBERLY_HOST_PYTHON3})
set(CPACK_TAMBERLY_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_config.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_finish.cmake)
