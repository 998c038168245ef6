# The installer and the zip CPack makes in the Windows build folder, installed, started and removed
# under Wine in copies of the end-to-end tests' prefix. Include it after e2e_wine.cmake.
set(windows_packages_dir ${CMAKE_BINARY_DIR}/packages-test)
set(windows_package ${windows_packages_dir}/tamberly-${PROJECT_VERSION}-win64)

add_test(NAME windows_packages_make
         COMMAND ${CMAKE_CPACK_COMMAND} -G "NSIS;ZIP" --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
                 -B ${windows_packages_dir}
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(windows_packages_make PROPERTIES FIXTURES_SETUP windows_packages TIMEOUT 300)

foreach(scenario IN ITEMS installer zip)
  if(scenario STREQUAL "installer")
    set(package ${windows_package}.exe)
  else()
    set(package ${windows_package}.zip)
  endif()
  add_test(NAME windows_package_${scenario}
           COMMAND ${TAMBERLY_HOST_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/windows_packages.py ${scenario} ${package}
                   ${wine_e2e_dir})
  set_tests_properties(windows_package_${scenario} PROPERTIES
                       FIXTURES_REQUIRED "windows_packages;wine_prefix" TIMEOUT 300 LABELS e2e_wine
                       RESOURCE_LOCK wine_desktop
                       ENVIRONMENT "TAMBERLY_VENDOR=${TAMBERLY_VENDOR};TAMBERLY_CONTACT=${TAMBERLY_CONTACT};TAMBERLY_HOMEPAGE=${TAMBERLY_HOMEPAGE};TAMBERLY_WINE_PROBE=$<TARGET_FILE:platform_child_win>")
endforeach()

# A certificate given to the build signs the program, the installer and the uninstaller.
add_test(NAME windows_release_signed
         COMMAND ${TAMBERLY_HOST_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/release_checks.py signed ${CMAKE_BINARY_DIR}
                 ${wine_e2e_dir})
set_tests_properties(windows_release_signed PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 600
                                                       LABELS "release;e2e_wine" RESOURCE_LOCK wine_desktop)
