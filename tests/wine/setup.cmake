# What every Windows test program needs before it is made: Wine as the way to run it, in the fixture's
# prefix and on its display, and doctest.

# Every test program made after this runs through the fixture's Wine.
set(wine_state ${CMAKE_BINARY_DIR}/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh ${wine_state})

# doctest is one header: the cross build takes it alone, without the rest of the host's /usr/include.
find_file(TAMBERLY_DOCTEST_HEADER doctest/doctest.h PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)
set(doctest_root ${CMAKE_BINARY_DIR}/doctest)
configure_file(${TAMBERLY_DOCTEST_HEADER} ${doctest_root}/include/doctest/doctest.h COPYONLY)
file(WRITE ${doctest_root}/doctestConfig.cmake
     "if(NOT TARGET doctest::doctest)\n"
     "  add_library(doctest::doctest INTERFACE IMPORTED)\n"
     "  set_target_properties(doctest::doctest PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${doctest_root}/include)\n"
     "endif()\n")
set(doctest_DIR ${doctest_root} CACHE PATH "doctest for the cross build" FORCE)
