# A manifest of the project's targets for the layer check
# (scripts/check-layering.py).
#
#   lectra_target_manifest(<file> <target>...)
#
# writes <file> at generate time: a JSON object with the source and build
# folders and, per target, its name, type, the folder of the CMakeLists.txt
# that defines it, its sources, the include folders its files compile with
# (its own and those its libraries pass on, evaluated as the compiler gets
# them) and its direct link libraries, those it links itself (PRIVATE and
# PUBLIC) and those it passes on (PUBLIC and INTERFACE). Link items are
# written as CMake holds them; the check strips their wrappers and keeps
# the project's targets. The file is written by every configure, so the
# check needs no second one (the CMake file API answers a query only on the
# configure after the one that wrote it).
function(lectra_target_manifest file)
  # A JSON string of a list: one element per line, so that the check splits
  # it without parsing CMake's lists. Backslashes and quotes cannot stand in
  # the project's paths and target names; a list that holds them fails
  # configuration rather than the check.
  set(q "\"")
  set(entries "")
  foreach(target IN LISTS ARGN)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(folder ${target} SOURCE_DIR)
    set(raw "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${target} ${property})
      if(NOT links)
        set(links "")
      endif()
      string(FIND "${links}" "\\" backslash)
      string(FIND "${links}" "\"" quote)
      if(backslash GREATER -1 OR quote GREATER -1)
        message(FATAL_ERROR "lectra_target_manifest: ${target}'s ${property} holds a backslash or a quote")
      endif()
      # Written as CMake holds them: a generator expression in a link line
      # stays text ($ becomes $<1:$>, which file(GENERATE) turns back into $).
      string(REPLACE "$" "$<1:$>" links "${links}")
      string(REPLACE ";" "\\n" links "${links}")
      list(APPEND raw "${q}${links}${q}")
    endforeach()
    list(GET raw 0 links)
    list(GET raw 1 interface_links)
    # The sources as the target's CMakeLists.txt gave them, before the
    # unity batches (cmake/LectraUnity.cmake) take their place; generator
    # expressions among them are evaluated.
    get_target_property(given ${target} SOURCES)
    set(sources "")
    foreach(source IN LISTS given)
      if(NOT source MATCHES "^\\$<" AND NOT IS_ABSOLUTE "${source}")
        set(source "${folder}/${source}")
      endif()
      list(APPEND sources "${source}")
    endforeach()
    set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
    if(type STREQUAL "INTERFACE_LIBRARY")
      # An interface library compiles nothing: the folders it passes on.
      set(includes "$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>")
    endif()
    string(APPEND entries
           "    {${q}name${q}: ${q}${target}${q}, ${q}type${q}: ${q}${type}${q}, "
           "${q}source_dir${q}: ${q}${folder}${q},\n"
           "     ${q}sources${q}: ${q}$<JOIN:${sources},\\n>${q},\n"
           "     ${q}include_dirs${q}: ${q}$<JOIN:${includes},\\n>${q},\n"
           "     ${q}link_libraries${q}: ${links},\n"
           "     ${q}interface_link_libraries${q}: ${interface_links}},\n")
  endforeach()
  string(REGEX REPLACE ",\n$" "\n" entries "${entries}")
  set(text "{${q}source_dir${q}: ${q}${PROJECT_SOURCE_DIR}${q}, ${q}binary_dir${q}: ${q}${PROJECT_BINARY_DIR}${q},\n")
  string(APPEND text " ${q}targets${q}: [\n${entries} ]}\n")
  file(GENERATE OUTPUT "${file}" CONTENT "${text}")
endfunction()
