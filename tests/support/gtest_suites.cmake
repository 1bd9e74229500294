# Run by CTest before the tests, from the include file tests/CMakeLists.txt writes for each unit test
# program: one CTest entry per GoogleTest suite of the program, each running the suite's tests in one
# process (`--gtest_filter=<Suite>.*`). The suites come from the program's own list of its tests, asked
# for again whenever the program is newer than the list kept of it.
#
# Set by the include file:
#   _exe         the test program
#   _prefix      the entries' prefix ("<dir_stem>.")
#   _suites      the file the suites and their test counts are kept in
#   _env         the tests' environment (a list)
#   _listing_env the environment the program lists its tests in
#   _cmake       the cmake program (its -E env runs the listing in the tests' environment)
#   _base        seconds every entry may take (the program's start and its end with the leak check)
#   _per_test    seconds each of its tests adds to that

if(NOT EXISTS "${_suites}" OR NOT "${_suites}" IS_NEWER_THAN "${_exe}"
   OR NOT "${_suites}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  execute_process(
    COMMAND "${_cmake}" -E env ${_listing_env} "${_exe}" --gtest_list_tests
    TIMEOUT 60
    OUTPUT_VARIABLE _listing
    ERROR_VARIABLE _listing_errors
    RESULT_VARIABLE _listed)
  if(NOT _listed EQUAL 0)
    message(FATAL_ERROR "${_exe} --gtest_list_tests failed (${_listed}):\n${_listing}\n${_listing_errors}")
  endif()
  # The listing: a suite's line ("Suite." or "Prefix/Suite." and, for a typed one, "Suite/0.  # TypeParam
  # = ..."), then its tests, each indented by two spaces (a parameterised one followed by
  # "  # GetParam() = ...", which may hold any character).
  string(REPLACE ";" "," _listing "${_listing}")
  string(REPLACE "[" "(" _listing "${_listing}")
  string(REPLACE "]" ")" _listing "${_listing}")
  string(REPLACE "\n" ";" _lines "${_listing}")
  set(_found)
  set(_suite)
  set(_count 0)
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^  ")
      if(_suite)
        math(EXPR _count "${_count} + 1")
      endif()
    elseif(_line MATCHES "^([^ #]+)\\.( +#.*)?$")
      if(_suite)
        list(APPEND _found "${_suite}=${_count}")
      endif()
      set(_suite "${CMAKE_MATCH_1}")
      set(_count 0)
    endif()
  endforeach()
  if(_suite)
    list(APPEND _found "${_suite}=${_count}")
  endif()
  file(WRITE "${_suites}" "set(_found \"${_found}\")\n")
endif()

include("${_suites}")
foreach(_entry IN LISTS _found)
  string(REGEX MATCH "^(.*)=([0-9]+)$" _ "${_entry}")
  set(_suite "${CMAKE_MATCH_1}")
  set(_count "${CMAKE_MATCH_2}")
  math(EXPR _timeout "${_base} + ${_count} * ${_per_test}")
  add_test("${_prefix}${_suite}" "${_exe}" "--gtest_filter=${_suite}.*")
  # COST: the longest suites start first, so that none of them is left to run alone at the end.
  set_tests_properties("${_prefix}${_suite}" PROPERTIES
    ENVIRONMENT "${_env}" LABELS unit TIMEOUT ${_timeout} COST ${_count})
endforeach()
