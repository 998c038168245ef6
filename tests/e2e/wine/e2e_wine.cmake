# The Windows program under Wine, driven in an X server like the Linux one. Include it from the
# Windows build once its tamberly target exists:
#   include(${PROJECT_SOURCE_DIR}/tests/e2e/wine/e2e_wine.cmake)
# TAMBERLY_WINE_EXE names another exe to drive (by default the tamberly target's).
# The tests run on the build machine, so Python is the host's, not one from the target's root.
find_program(TAMBERLY_HOST_PYTHON3 NAMES python3 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
if(NOT DEFINED TAMBERLY_WINE_EXE)
  set(TAMBERLY_WINE_EXE $<TARGET_FILE:tamberly>)
endif()

set(wine_e2e_tools ${CMAKE_CURRENT_LIST_DIR})
set(wine_e2e_script ${CMAKE_CURRENT_LIST_DIR}/../e2e_win32.py)
set(wine_e2e_dir ${CMAKE_BINARY_DIR}/e2e-wine)
set(wine_e2e_cups ${wine_e2e_dir}/cups)

# One booted prefix for the whole run; every scenario runs in a copy of its own.
add_test(NAME wine_e2e_template
         COMMAND ${TAMBERLY_HOST_PYTHON3} ${wine_e2e_tools}/wine_prefix.py template ${wine_e2e_dir}/template)
set_tests_properties(wine_e2e_template PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)

add_test(NAME wine_e2e_cups_start COMMAND ${CMAKE_CURRENT_LIST_DIR}/../cups_fixture.sh start ${wine_e2e_cups})
add_test(NAME wine_e2e_cups_stop COMMAND ${CMAKE_CURRENT_LIST_DIR}/../cups_fixture.sh stop ${wine_e2e_cups})
set_tests_properties(wine_e2e_cups_start PROPERTIES FIXTURES_SETUP wine_cups)
set_tests_properties(wine_e2e_cups_stop PROPERTIES FIXTURES_CLEANUP wine_cups)

set(wine_e2e_scenarios caption hardened escape empty_save ok_after_clear save_file rejected_length cdrom_drive
    unreadable_drive full_drive print print_long screenshots secret_memory)
foreach(scenario IN LISTS wine_e2e_scenarios)
  add_test(NAME wine_e2e_${scenario}
           COMMAND ${TAMBERLY_HOST_PYTHON3} ${wine_e2e_script} ${scenario} ${TAMBERLY_WINE_EXE}
                   ${wine_e2e_dir} ${wine_e2e_cups})
  # One Wine program at a time: on a loaded two-core machine Wine loses keys and is slow to map
  # windows, and a scenario must not fail for another's load.
  set_tests_properties(wine_e2e_${scenario} PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 300
                                                       SKIP_RETURN_CODE 77 LABELS e2e_wine
                                                       RESOURCE_LOCK wine_desktop)
endforeach()
set_tests_properties(wine_e2e_print wine_e2e_print_long PROPERTIES FIXTURES_REQUIRED "wine_prefix;wine_cups")
# Another program of the same user, which asks for the running program's process.
if(TARGET platform_child_win)
  set_tests_properties(wine_e2e_hardened wine_e2e_secret_memory PROPERTIES
                       ENVIRONMENT TAMBERLY_WINE_PROBE=$<TARGET_FILE:platform_child_win>)
endif()
