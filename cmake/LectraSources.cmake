# Source lists of the project's libraries, test executables, benchmarks and
# fuzz folders.
#
#   lectra_glob_sources(<var> <pattern>...)
#
# globs each pattern (relative to the calling folder, or absolute) and stores
# the files found in <var>. A pattern that matches nothing stops configuration
# with a message naming its folder: a folder whose sources were moved, renamed
# or deleted must never turn into a target that is silently left out or into
# a library with fewer objects than its users expect. Every add_library,
# add_executable and fuzz folder of the project takes its sources from here.
function(lectra_glob_sources var)
  if(ARGC LESS 2)
    message(FATAL_ERROR "lectra_glob_sources(${var}) needs at least one pattern")
  endif()
  set(found "")
  foreach(pattern IN LISTS ARGN)
    if(NOT IS_ABSOLUTE "${pattern}")
      set(pattern "${CMAKE_CURRENT_SOURCE_DIR}/${pattern}")
    endif()
    file(GLOB matches CONFIGURE_DEPENDS "${pattern}")
    if(NOT matches)
      get_filename_component(folder "${pattern}" DIRECTORY)
      file(RELATIVE_PATH shown "${PROJECT_SOURCE_DIR}" "${folder}")
      get_filename_component(name "${pattern}" NAME)
      file(RELATIVE_PATH list_file "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_LIST_FILE}")
      message(FATAL_ERROR "No sources in folder '${shown}/' (nothing matches '${name}'). "
                          "Restore its sources or remove the folder from ${list_file}.")
    endif()
    list(APPEND found ${matches})
  endforeach()
  list(SORT found)
  set(${var} ${found} PARENT_SCOPE)
endfunction()
