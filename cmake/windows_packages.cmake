# What a Windows user downloads, made by CPack from one install tree in the Windows build folder:
#   (cd build-windows && cpack -G "NSIS;ZIP")
# tamberly-<version>-win64.exe installs for the whole machine; tamberly-<version>-win64.zip holds the
# same program, a read-me and the licence, to run from any folder.
install(TARGETS tamberly RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/resources/readme_ru.txt DESTINATION . RENAME readme.txt)
# The licence beside the program, with the CR LF line ends Notepad before Windows 10 1809 needs.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REPLACE "\n" "\r\n" licence "${licence}")
file(WRITE ${PROJECT_BINARY_DIR}/LICENSE.txt "${licence}")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
install(FILES ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_PACKAGE_NAME tamberly)
set(CPACK_PACKAGE_VENDOR "${TAMBERLY_VENDOR}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TAMBERLY_HOMEPAGE}")
set(CPACK_PACKAGE_FILE_NAME "tamberly-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tamberly)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Tamberly)
# What users get carries no debug information, whatever the build type: the program is stripped as it
# is laid out for packing (cpack_prepare.cmake).
set(CPACK_TAMBERLY_STRIP ${CMAKE_STRIP})

# Two packages of one commit are the same bytes (reproducible.cmake), the installer storing no file
# times and cpack_prepare.cmake dating every file by the last commit.
include(${PROJECT_SOURCE_DIR}/cmake/reproducible.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_prepare.cmake)

# Signed with Authenticode when a certificate and its key are given (paths, here, in the environment or
# to cpack; never in the repository): see cpack_config.cmake.
set(TAMBERLY_SIGN_CERT "" CACHE FILEPATH "Code-signing certificate for the Windows packages (PEM)")
set(TAMBERLY_SIGN_KEY "" CACHE FILEPATH "The certificate's private key (PEM)")
set(TAMBERLY_SIGN_TIMESTAMP_URL "" CACHE STRING "Time-stamp server for the signatures (optional)")
set(CPACK_TAMBERLY_SIGN_CERT "${TAMBERLY_SIGN_CERT}")
set(CPACK_TAMBERLY_SIGN_KEY "${TAMBERLY_SIGN_KEY}")
set(CPACK_TAMBERLY_SIGN_TIMESTAMP_URL "${TAMBERLY_SIGN_TIMESTAMP_URL}")

# Our own NSIS.template.in.
set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/nsis)
set(CPACK_NSIS_PACKAGE_NAME Tamberly)
set(CPACK_NSIS_DISPLAY_NAME Tamberly)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_INSTALLED_ICON_NAME tamberly.exe)
set(CPACK_NSIS_CONTACT "${TAMBERLY_CONTACT}")
set(CPACK_NSIS_URL_INFO_ABOUT "${TAMBERLY_HOMEPAGE}")
set(CPACK_NSIS_MUI_ICON ${PROJECT_BINARY_DIR}/frontends/win32/tamberly.ico)
set(CPACK_NSIS_MUI_UNIICON ${CPACK_NSIS_MUI_ICON})
include(CPack)
