# Two Release builds of the same files in two folders, one after the other, give the same program,
# installer and zip. Needs no Wine.
find_program(TAMBERLY_HOST_PYTHON3 NAMES python3 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
add_test(NAME windows_release_reproducible
         COMMAND ${TAMBERLY_HOST_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/release_checks.py reproducible
                 ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/reproducible
                 ${PROJECT_SOURCE_DIR}/cmake/toolchain-mingw.cmake)
set_tests_properties(windows_release_reproducible PROPERTIES TIMEOUT 1200 LABELS release)
# The same from what a source archive holds, built with no git to run.
add_test(NAME windows_release_from_archive
         COMMAND ${TAMBERLY_HOST_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/release_checks.py archive
                 ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/from-archive)
set_tests_properties(windows_release_from_archive PROPERTIES TIMEOUT 1200 LABELS release)
