# Run by lectra_add_test_groups (LectraTestGroups.cmake) after a GoogleTest
# executable is linked: lists its tests and writes the CTest file that
# registers its groups.
#
# A group is the suites of one test file that follow each other in the
# executable's order (GoogleTest's JSON listing gives each test's file),
# named after its suite ("Suite") or suites ("SuiteA+SuiteB+SuiteC", at
# most 80 characters: more suites start another group); the thread tests of
# those suites form a second group, the same name with ":threads",
# labelled "threads".
#
# Variables: EXECUTABLE, OUTPUT, WORKING_DIRECTORY, THREADS (glob patterns
# of thread tests, "|" between them), THREADS_ONLY (true: only the thread
# groups), RUN_WITH (the command the executable runs under, "|" between its
# words).
string(REPLACE "|" ";" threads "${THREADS}")
string(REPLACE "|" ";" run_with "${RUN_WITH}")

set(json_file "${OUTPUT}.listing.json")
file(REMOVE "${json_file}")
execute_process(
  COMMAND ${run_with} ${EXECUTABLE} --gtest_list_tests "--gtest_output=json:${json_file}"
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status EQUAL 0 OR NOT EXISTS "${json_file}")
  message(FATAL_ERROR "Listing the tests of ${EXECUTABLE} failed (${status}):\n${listing}\n${errors}")
endif()

# The file of each suite: that of its first test. Each suite's object is
# taken out whole first, since every string(JSON) call parses its text anew.
file(READ "${json_file}" json)
file(REMOVE "${json_file}")
string(JSON suite_count LENGTH "${json}" testsuites)
if(suite_count GREATER 0)
  math(EXPR last "${suite_count} - 1")
  foreach(index RANGE ${last})
    string(JSON suite_json GET "${json}" testsuites ${index})
    string(JSON suite GET "${suite_json}" name)
    string(JSON file ERROR_VARIABLE no_file GET "${suite_json}" testsuite 0 file)
    if(no_file)
      set(file "")
    endif()
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(file_${key} "${file}")
  endforeach()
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

# Writes the groups of the suites gathered in `run` (one file's, in order).
macro(lectra_flush_run)
  set(run_plain_names "")
  set(run_plain_tests "")
  set(run_threaded_names "")
  set(run_threaded_tests "")
  foreach(member IN LISTS run)
    string(MAKE_C_IDENTIFIER "${member}" key)
    if(plain_${key})
      list(APPEND run_plain_names "${member}")
      list(APPEND run_plain_tests ${plain_${key}})
    endif()
    if(threaded_${key})
      list(APPEND run_threaded_names "${member}")
      list(APPEND run_threaded_tests ${threaded_${key}})
    endif()
  endforeach()
  if(run_plain_names AND NOT THREADS_ONLY)
    list(JOIN run_plain_names "+" group_name)
    lectra_group_text("${group_name}" "${run_plain_tests}" "")
  endif()
  if(run_threaded_names)
    list(JOIN run_threaded_names "+" group_name)
    lectra_group_text("${group_name}:threads" "${run_threaded_tests}" threads)
  endif()
  set(run "")
endmacro()

# One process a group (why: LectraTestGroups.cmake). A group's name stays
# within name_limit characters, since CTest pads every line of its report
# to the longest name: a file of many suites makes several groups.
set(name_limit 80)
list(REMOVE_DUPLICATES suites)
set(run "")
set(run_file "")
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  set(file "${file_${key}}")
  set(longer ${run} "${suite}")
  list(JOIN longer "+" longer)
  string(LENGTH "${longer}" longer)
  if(run AND (file STREQUAL "" OR NOT file STREQUAL run_file OR longer GREATER name_limit))
    lectra_flush_run()
  endif()
  list(APPEND run "${suite}")
  set(run_file "${file}")
endforeach()
lectra_flush_run()

file(WRITE "${OUTPUT}.new" "${text}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
