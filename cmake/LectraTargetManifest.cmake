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

# A JSON string of a list as text, one element a line (the check splits it
# without parsing CMake's lists): $ becomes $<1:$>, which file(GENERATE)
# turns back into $, so that a generator expression stays text. A backslash
# or a quote, which no path or target name of the project holds, stops
# configuration rather than the check.
function(lectra_manifest_text var what)
  string(FIND "${ARGN}" "\\" backslash)
  string(FIND "${ARGN}" "\"" quote)
  if(backslash GREATER -1 OR quote GREATER -1)
    message(FATAL_ERROR "lectra_target_manifest: ${what} holds a backslash or a quote")
  endif()
  string(REPLACE "$" "$<1:$>" text "${ARGN}")
  string(REPLACE ";" "\\n" text "${text}")
  set(${var} "\"${text}\"" PARENT_SCOPE)
endfunction()

function(lectra_target_manifest file)
  set(q "\"")
  lectra_manifest_text(source_dir "the source folder" "${PROJECT_SOURCE_DIR}")
  lectra_manifest_text(binary_dir "the build folder" "${PROJECT_BINARY_DIR}")
  set(entries "")
  foreach(target IN LISTS ARGN)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(folder ${target} SOURCE_DIR)
    # Link items as CMake holds them, wrappers and all.
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${target} ${property})
      if(NOT links)
        set(links "")
      endif()
      lectra_manifest_text(${property} "${target}'s ${property}" "${links}")
    endforeach()
    # The sources as the CMake files gave them, before the unity batches
    # (cmake/LectraUnity.cmake) take their place; those given by generator
    # expressions, the objects of other targets, are left out.
    get_target_property(given ${target} SOURCES)
    set(sources "")
    foreach(source IN LISTS given)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${source}")
        set(source "${folder}/${source}")
      endif()
      list(APPEND sources "${source}")
    endforeach()
    lectra_manifest_text(sources "${target}'s sources" "${sources}")
    # The include folders as the compiler gets them, evaluated at generate
    # time: the target's own and those its libraries pass on. An interface
    # library compiles nothing: the folders it passes on.
    set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
    if(type STREQUAL "INTERFACE_LIBRARY")
      set(includes "$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>")
    endif()
    string(APPEND entries
           "    {${q}name${q}: ${q}${target}${q}, ${q}type${q}: ${q}${type}${q}, "
           "${q}source_dir${q}: ${q}${folder}${q},\n"
           "     ${q}sources${q}: ${sources},\n"
           "     ${q}include_dirs${q}: ${q}$<JOIN:${includes},\\n>${q},\n"
           "     ${q}link_libraries${q}: ${LINK_LIBRARIES},\n"
           "     ${q}interface_link_libraries${q}: ${INTERFACE_LINK_LIBRARIES}},\n")
  endforeach()
  string(REGEX REPLACE ",\n$" "\n" entries "${entries}")
  file(GENERATE OUTPUT "${file}" CONTENT
       "{${q}source_dir${q}: ${source_dir}, ${q}binary_dir${q}: ${binary_dir},\n ${q}targets${q}: [\n${entries} ]}\n")
endfunction()
