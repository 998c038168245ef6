# What a Windows user downloads, made by CPack from one install tree in the Windows build folder:
#   (cd build-windows && cpack -G "NSIS;ZIP")
# tamberly-<version>-win64.exe installs for the whole machine; tamberly-<version>-win64.zip holds the
# same program and a read-me, to run from any folder.
install(TARGETS tamberly RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/resources/readme_ru.txt DESTINATION . RENAME readme.txt)

set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_PACKAGE_NAME tamberly)
set(CPACK_PACKAGE_VENDOR "Tamberly developers")
set(CPACK_PACKAGE_FILE_NAME "tamberly-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tamberly)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Tamberly)
# What users get carries no debug information, whatever the build type: the program is stripped as it
# is laid out for packing (cpack_prepare.cmake).
set(CPACK_TAMBERLY_STRIP ${CMAKE_STRIP})

# Two packages of one commit are the same bytes: every file in them dated by the last commit, the
# installer storing no file times. SHA256SUMS lists them.
execute_process(COMMAND git -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct OUTPUT_VARIABLE commit_time
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(CPACK_TAMBERLY_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
elseif(commit_time)
  set(CPACK_TAMBERLY_SOURCE_DATE_EPOCH ${commit_time})
else()
  # Not a checkout and no date given: the earliest date a zip can hold.
  set(CPACK_TAMBERLY_SOURCE_DATE_EPOCH 0)
endif()
find_program(TAMBERLY_HOST_PYTHON3 NAMES python3 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(CPACK_TAMBERLY_PYTHON ${TAMBERLY_HOST_PYTHON3})
set(CPACK_TAMBERLY_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_prepare.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_finish.cmake)

# Signed with Authenticode when a certificate and its key are given (paths, here, in the environment or
# to cpack; never in the repository): see cpack_signing.cmake.
set(TAMBERLY_SIGN_CERT "" CACHE FILEPATH "Code-signing certificate for the Windows packages (PEM)")
set(TAMBERLY_SIGN_KEY "" CACHE FILEPATH "The certificate's private key (PEM)")
set(TAMBERLY_SIGN_TIMESTAMP_URL "" CACHE STRING "Time-stamp server for the signatures (optional)")
set(CPACK_TAMBERLY_SIGN_CERT "${TAMBERLY_SIGN_CERT}")
set(CPACK_TAMBERLY_SIGN_KEY "${TAMBERLY_SIGN_KEY}")
set(CPACK_TAMBERLY_SIGN_TIMESTAMP_URL "${TAMBERLY_SIGN_TIMESTAMP_URL}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_signing.cmake)

# Our own NSIS.template.in.
set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/nsis)
set(CPACK_NSIS_PACKAGE_NAME Tamberly)
set(CPACK_NSIS_DISPLAY_NAME Tamberly)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_INSTALLED_ICON_NAME tamberly.exe)
set(CPACK_NSIS_CONTACT "${TAMBERLY_CONTACT_EMAIL}")
set(CPACK_NSIS_MUI_ICON ${PROJECT_BINARY_DIR}/frontends/win32/tamberly.ico)
set(CPACK_NSIS_MUI_UNIICON ${CPACK_NSIS_MUI_ICON})
include(CPack)
