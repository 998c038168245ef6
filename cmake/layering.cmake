# Arrows point down only: configuring stops when the core reaches a platform or front-end
# target by a link, or one of their folders by an include path, and when the platform reaches a front
# end. What the core needs of the system is a seam it declares; the program and each test link the
# implementation.

# Every target NAME links, directly or through what those link in turn, into OUT.
function(tamberly_linked_targets name out)
  set(seen "")
  set(pending ${name})
  while(pending)
    list(POP_FRONT pending current)
    foreach(property IN ITEMS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(items ${current} ${property})
      if(NOT items)
        continue()
      endif()
      # Generator expressions ($<TARGET_OBJECTS:...>, $<LINK_ONLY:...>) hide targets inside them.
      string(REGEX MATCHALL "[A-Za-z0-9_.+:-]+" words "${items}")
      foreach(word IN LISTS words)
        if(TARGET ${word} AND NOT word IN_LIST seen)
          list(APPEND seen ${word})
          list(APPEND pending ${word})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Stops, saying WHAT, when PATH lies within one of FOLDERS.
function(tamberly_forbid_below path what)
  foreach(folder IN LISTS ARGN)
    cmake_path(IS_PREFIX folder "${path}" NORMALIZE below)
    if(below)
      message(FATAL_ERROR "${what}: arrows point down only")
    endif()
  endforeach()
endfunction()

# Stops when TARGET links a target defined under, or takes an include path within, one of FOLDERS.
function(tamberly_forbid_upward target)
  set(folders ${ARGN})
  tamberly_linked_targets(${target} linked)
  foreach(other IN LISTS linked)
    get_target_property(imported ${other} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(home ${other} SOURCE_DIR)
    tamberly_forbid_below("${home}" "${target} links ${other} from ${home}" ${folders})
  endforeach()
  foreach(property IN ITEMS INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(paths ${target} ${property})
    if(NOT paths)
      continue()
    endif()
    foreach(path IN LISTS paths)
      tamberly_forbid_below("${path}" "${target} includes from ${path}" ${folders})
    endforeach()
  endforeach()
endfunction()

function(tamberly_check_layering)
  set(front_ends ${PROJECT_SOURCE_DIR}/frontends)
  tamberly_forbid_upward(core ${PROJECT_SOURCE_DIR}/platform ${front_ends})
  foreach(target IN ITEMS platform platform_wipe platform_wipe_objects)
    tamberly_forbid_upward(${target} ${front_ends})
  endforeach()
endfunction()

# Once every folder has made its targets and links.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL tamberly_check_layering)
