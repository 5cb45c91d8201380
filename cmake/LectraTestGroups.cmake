# CTest tests made from the suites of a GoogleTest executable.
#
#   lectra_add_test_groups(<target> THREADS <pattern>... [THREADS_ONLY]
#                          RUN_WITH <command>...)
#
# After <target> is linked, its tests are listed (--gtest_list_tests, with
# the JSON listing for each test's file) and the suites of one test file
# that follow each other become one CTest test, named after its suites
# ("Suite", or "SuiteA+SuiteB"), that runs their tests in one process,
# through the RUN_WITH command (such as env with the suites' variables). A
# test whose full name ("Suite.Test", "Instance/Suite.Test/2") matches one
# of the THREADS glob patterns goes instead into the group's second test,
# "<name>:threads", labelled "threads"; THREADS_ONLY registers only those
# (the ThreadSanitizer build).
#
# One process a file's suites rather than a test: a sanitizer build spends
# a tenth of a second or more starting and ending each process (loading and
# relocating a binary of a hundred megabytes and its libraries, registering
# every test, the leak check at exit), which over two thousand tests was
# most of the test phase, and over a thousand suites still a sixth of it. A
# failing group shows GoogleTest's own report of the tests that failed.
set(LECTRA_TEST_GROUPS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/LectraListTestGroups.cmake)

function(lectra_add_test_groups target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "THREADS_ONLY" "" "THREADS;RUN_WITH")
  set(groups_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups_include.cmake)
  # Lists pass to the script with "|" between items (a glob pattern never
  # holds one, nor a command of this project).
  string(REPLACE ";" "|" threads "${ARG_THREADS}")
  string(REPLACE ";" "|" run_with "${ARG_RUN_WITH}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "EXECUTABLE=$<TARGET_FILE:${target}>" -D "OUTPUT=${groups_file}"
            -D "THREADS=${threads}" -D "THREADS_ONLY=${ARG_THREADS_ONLY}" -D "RUN_WITH=${run_with}"
            -D "WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}" -P ${LECTRA_TEST_GROUPS_SCRIPT}
    BYPRODUCTS ${groups_file}
    VERBATIM)
  # Until the executable is built there are no groups: a placeholder test
  # fails and says so, as a missing test must never pass.
  file(WRITE ${include_file}
    "if(EXISTS \"${groups_file}\")\n"
    "  include(\"${groups_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
