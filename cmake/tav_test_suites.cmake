# Writes the ctest entries of a GoogleTest program: one per test suite, each running the
# program once with a filter for that suite. Run after every link of the program:
#   cmake -D EXE=<program> -D OUT=<file> [-D SPEED=<suite>,<suite>...] [-D PREFIX=<text>]
#         -P tav_test_suites.cmake
# The suites named in SPEED (without a parameter prefix) get the label "speed": they check fast
# paths against their plain forms, bit for bit, and run in the optimised build as well. PREFIX
# goes before every entry's name (a second program holding the same suites).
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
set(entries "")
set(count 0)
string(REPLACE "," ";" speed_suites "${SPEED}")
# Adds the label of a suite named in SPEED to the entry just written.
macro(label_entry name suite)
  string(REGEX REPLACE ".*/" "" base "${suite}")
  list(FIND speed_suites "${base}" at)
  if(at GREATER -1)
    string(APPEND entries "set_tests_properties([=[${name}]=] PROPERTIES LABELS speed)\n")
  endif()
endmacro()
set(suite "")
set(split OFF)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.[ ]*(#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "/")
      set(split ON)
    else()
      set(split OFF)
      string(APPEND entries "add_test([=[${PREFIX}${suite}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=])\n"
                            "set_tests_properties([=[${PREFIX}${suite}]=] PROPERTIES TIMEOUT 600)\n")
      label_entry("${PREFIX}${suite}" "${suite}")
      math(EXPR count "${count} + 1")
    endif()
  elseif(split AND line MATCHES "^  ([A-Za-z0-9_/]+)")
    set(name "${suite}.${CMAKE_MATCH_1}")
    string(APPEND entries "add_test([=[${PREFIX}${name}]=] [=[${EXE}]=] [=[--gtest_filter=${name}]=])\n"
                          "set_tests_properties([=[${PREFIX}${name}]=] PROPERTIES TIMEOUT 600)\n")
    label_entry("${PREFIX}${name}" "${suite}")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "No test suites listed by ${EXE}")
endif()
file(WRITE "${OUT}" "${entries}")
