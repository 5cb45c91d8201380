# Unity batches (LECTRA_UNITY): the C++ sources of each target are compiled
# LECTRA_UNITY_BATCH at a time, each batch one translation unit that
# includes them in the target's order, so that the headers a batch shares
# are read once.
#
#   lectra_unity_batches(<target>...)
#
# replaces the C++ sources of each target by its batch files,
# <build folder of the target>/unity/<target>/unity_<n>.cxx. A batch names
# its sources by their paths below the checkout (found through -iquote of
# the checkout, given to the batch files alone), so that it reads the same in
# every clone: ccache then finds a batch compiled in another clone without
# preprocessing it, as it does for a file compiled on its own. (CMake's own
# unity build names the sources by absolute path.) Left out of the batches
# and compiled on their own: sources the build generates, sources outside the
# checkout, sources marked SKIP_UNITY_BUILD_INCLUSION, and the only C++
# source of a target.
# Writes a batch file, only when its text changes, so that reconfiguring
# rebuilds nothing that did not change.
function(lectra_unity_write file text)
  set(old "")
  if(EXISTS "${file}")
    file(READ "${file}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${file}" "${text}")
  endif()
endfunction()

function(lectra_unity_batches)
  foreach(target IN LISTS ARGN)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(batched "")
    set(kept "")
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
        list(APPEND kept "${source}")
        continue()
      endif()
      set(path "${source}")
      if(NOT IS_ABSOLUTE "${path}")
        set(path "${source_dir}/${source}")
      endif()
      cmake_path(NORMAL_PATH path)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE inside)
      get_source_file_property(skip "${path}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(generated "${path}" TARGET_DIRECTORY ${target} GENERATED)
      if(inside AND EXISTS "${path}" AND NOT skip AND NOT generated)
        list(APPEND batched "${path}")
      else()
        list(APPEND kept "${source}")
      endif()
    endforeach()

    set(folder "${binary_dir}/unity/${target}")
    set(written "")
    list(LENGTH batched count)
    if(count GREATER 1)
      set(index 0)
      set(text "")
      set(in_batch 0)
      foreach(path IN LISTS batched)
        file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
        string(APPEND text "#include \"${relative}\"\n")
        math(EXPR in_batch "${in_batch} + 1")
        math(EXPR count "${count} - 1")
        if(in_batch EQUAL LECTRA_UNITY_BATCH OR count EQUAL 0)
          lectra_unity_write("${folder}/unity_${index}.cxx"
                             "/* Unity batch ${index} of ${target} (cmake/LectraUnity.cmake) */\n${text}")
          list(APPEND written "${folder}/unity_${index}.cxx")
          math(EXPR index "${index} + 1")
          set(text "")
          set(in_batch 0)
        endif()
      endforeach()
      set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${written})
      # GCC takes a source that a batch includes for a header, and warns of
      # every class there that holds a type of the file's anonymous
      # namespace (-Wsubobject-linkage), as a header's class would break the
      # one-definition rule in each file that includes it; a source's class
      # is its file's alone, as it is without batches.
      set_source_files_properties(${written} TARGET_DIRECTORY ${target} PROPERTIES
                                  COMPILE_OPTIONS "-iquote;${PROJECT_SOURCE_DIR};$<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>")
    endif()
    # Batches of an earlier configuration that has more of them go, so that
    # the folder lists only this one's (scripts/check-unity-names.py reads it).
    file(GLOB stale "${folder}/unity_*.cxx")
    foreach(batch IN LISTS stale)
      if(NOT batch IN_LIST written)
        file(REMOVE "${batch}")
      endif()
    endforeach()
  endforeach()
endfunction()
