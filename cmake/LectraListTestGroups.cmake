# Run by lectra_add_test_groups (LectraTestGroups.cmake) after a GoogleTest
# executable is linked: lists its tests and writes the CTest file that
# registers one test a suite (and one for the suite's thread tests).
#
# Variables: EXECUTABLE, OUTPUT, WORKING_DIRECTORY, THREADS (glob patterns
# of thread tests, "|" between them), THREADS_ONLY (true: only the thread
# groups), RUN_WITH (the command the executable runs under, "|" between its
# words).
string(REPLACE "|" ";" threads "${THREADS}")
string(REPLACE "|" ";" run_with "${RUN_WITH}")

execute_process(
  COMMAND ${run_with} ${EXECUTABLE} --gtest_list_tests
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXECUTABLE} failed (${status}):\n${listing}\n${errors}")
endif()

# Glob patterns as regular expressions over a test's full name.
set(thread_regexes "")
foreach(pattern IN LISTS threads)
  string(REGEX REPLACE "([][+.^$(){}|\\\\])" "\\\\\\1" regex "${pattern}")
  string(REPLACE "*" ".*" regex "${regex}")
  string(REPLACE "?" "." regex "${regex}")
  list(APPEND thread_regexes "^${regex}$")
endforeach()

# The listing: a suite's line ("Suite." with an optional comment), then its
# tests indented by two spaces (each with an optional comment).
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "[ \t]*#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(plain_${key} "")
    set(threaded_${key} "")
    list(APPEND suites "${suite}")
  elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
    set(test "${CMAKE_MATCH_1}")
    if(test MATCHES "^DISABLED_" OR suite MATCHES "(^|/)DISABLED_")
      continue()
    endif()
    set(full "${suite}.${test}")
    set(is_thread FALSE)
    foreach(regex IN LISTS thread_regexes)
      if(full MATCHES "${regex}")
        set(is_thread TRUE)
        break()
      endif()
    endforeach()
    string(MAKE_C_IDENTIFIER "${suite}" key)
    if(is_thread)
      list(APPEND threaded_${key} "${full}")
    else()
      list(APPEND plain_${key} "${full}")
    endif()
  endif()
endforeach()

set(text "")
# One CTest test: its name, the tests it runs, the labels. No COST: CTest
# orders a parallel run by the times it measured last (the build folder's
# Testing/Temporary/CTestCostData.txt) only for tests whose COST is 0, so a
# COST would keep a long group of few tests at the end of every run.
function(lectra_group_text name tests label)
  list(JOIN tests ":" filter)
  set(line "add_test([==[${name}]==]")
  foreach(word IN LISTS run_with ITEMS "${EXECUTABLE}" "--gtest_filter=${filter}")
    string(APPEND line " [==[${word}]==]")
  endforeach()
  string(APPEND line ")\nset_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]")
  if(label)
    string(APPEND line " LABELS ${label}")
  endif()
  set(text "${text}${line})\n" PARENT_SCOPE)
endfunction()

list(REMOVE_DUPLICATES suites)
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  if(plain_${key} AND NOT THREADS_ONLY)
    lectra_group_text("${suite}" "${plain_${key}}" "")
  endif()
  if(threaded_${key})
    lectra_group_text("${suite}:threads" "${threaded_${key}}" threads)
  endif()
endforeach()

file(WRITE "${OUTPUT}.new" "${text}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
