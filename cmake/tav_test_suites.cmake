# Writes the ctest entries of a GoogleTest program: one per test suite, each running the
# program once with a filter for that suite. Run after every link of the program:
#   cmake -D EXE=<program> -D OUT=<file> -P tav_test_suites.cmake
# A process per suite rather than per test: with sanitizers and HDF5, starting a process costs
# far more than most tests.
execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Could not list the tests of ${EXE}:\n${err}")
endif()
# The listing names each suite at the start of a line ("Suite." or "Prefix/Suite.", perhaps
# followed by a comment), its tests indented below it. Semicolons would split CMake lists.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
# A value-parameterised suite ("Prefix/Suite") runs the same long case once per parameter: each of
# its tests gets an entry of its own, so that the cases run side by side.
# Suites that carry a ctest label, as "Suite=label" (the suite name without its prefix): the runs
# of the example decks are labelled "run", so that `ctest -L run` runs every example.
set(suite_labels "Examples=run")
function(suite_label suite out)
  string(REGEX REPLACE "^.*/" "" bare "${suite}")
  set(label "")
  foreach(pair IN LISTS suite_labels)
    if(pair MATCHES "^${bare}=(.+)$")
      set(label "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${label}" PARENT_SCOPE)
endfunction()
set(entries "")
set(count 0)
set(suite "")
set(split OFF)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.[ ]*(#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "/")
      set(split ON)
    else()
      set(split OFF)
      string(APPEND entries "add_test([=[${suite}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=])\n"
                            "set_tests_properties([=[${suite}]=] PROPERTIES TIMEOUT 600)\n")
      suite_label("${suite}" label)
      if(label)
        string(APPEND entries "set_tests_properties([=[${suite}]=] PROPERTIES LABELS [=[${label}]=])\n")
      endif()
      math(EXPR count "${count} + 1")
    endif()
  elseif(split AND line MATCHES "^  ([A-Za-z0-9_/]+)")
    set(name "${suite}.${CMAKE_MATCH_1}")
    string(APPEND entries "add_test([=[${name}]=] [=[${EXE}]=] [=[--gtest_filter=${name}]=])\n"
                          "set_tests_properties([=[${name}]=] PROPERTIES TIMEOUT 600)\n")
    suite_label("${suite}" label)
    if(label)
      string(APPEND entries "set_tests_properties([=[${name}]=] PROPERTIES LABELS [=[${label}]=])\n")
    endif()
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "No test suites listed by ${EXE}")
endif()
file(WRITE "${OUT}" "${entries}")
