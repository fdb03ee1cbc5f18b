# Writes the ctest entries of a GoogleTest program: one per test suite, each running the
# program once with a filter for that suite. Run after every link of the program:
#   cmake -D EXE=<program> -D OUT=<file> [-D SRC=<test source folder>] -P tav_test_suites.cmake
# A process per suite rather than per test: with sanitizers and HDF5, starting a process costs
# far more than most tests.
#
# Labels, read from the test sources under SRC: the suites of a file that starts the tav program
# (run_tav) are whole-program tests and carry the label "run" (ctest -L run / -LE run); a file
# may name further labels for all its suites on a line "// ctest-labels: name name".
if(SRC)
  file(GLOB_RECURSE sources "${SRC}/*.cpp")
  foreach(source IN LISTS sources)
    file(READ "${source}" text)
    set(labels "")
    if(text MATCHES "run_tav\\(")
      list(APPEND labels run)
    endif()
    if(text MATCHES "// ctest-labels:([ A-Za-z0-9_]+)")
      string(STRIP "${CMAKE_MATCH_1}" named)
      string(REPLACE " " ";" named "${named}")
      list(APPEND labels ${named})
    endif()
    if(NOT labels)
      continue()
    endif()
    string(REGEX MATCHALL "TEST(_F|_P)?\\([ ]*[A-Za-z_][A-Za-z0-9_]*[ ]*," tests "${text}")
    foreach(t IN LISTS tests)
      string(REGEX REPLACE "TEST(_F|_P)?\\([ ]*([A-Za-z0-9_]+).*" "\\2" name "${t}")
      foreach(label IN LISTS labels)
        list(APPEND "labels_${name}" ${label})
      endforeach()
    endforeach()
  endforeach()
endif()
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
# Appends the labels of suite ${bare} (the suite name without a parameter prefix) to entry `entry`.
macro(add_labels entry)
  if(DEFINED "labels_${bare}")
    list(REMOVE_DUPLICATES "labels_${bare}")
    string(APPEND entries "set_tests_properties([=[${entry}]=] PROPERTIES LABELS [=[${labels_${bare}}]=])\n")
  endif()
endmacro()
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
      set(bare "${suite}")
      add_labels("${suite}")
      math(EXPR count "${count} + 1")
    endif()
  elseif(split AND line MATCHES "^  ([A-Za-z0-9_/]+)")
    set(name "${suite}.${CMAKE_MATCH_1}")
    string(APPEND entries "add_test([=[${name}]=] [=[${EXE}]=] [=[--gtest_filter=${name}]=])\n"
                          "set_tests_properties([=[${name}]=] PROPERTIES TIMEOUT 600)\n")
    string(REGEX REPLACE "^.*/" "" bare "${suite}")
    add_labels("${name}")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "No test suites listed by ${EXE}")
endif()
file(WRITE "${OUT}" "${entries}")
