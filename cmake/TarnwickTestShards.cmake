# Splits a test executable's tests into shards for ctest, once the executable is built.
#
#   cmake -DEXE=<test executable> -DTARGET=<name> -DOUT_DIR=<folder> -DSHARDS=<most shards>
#         -DLABELS=<labels, comma-separated> -DSEED=<shuffle seed> -DTIMEOUT=<seconds> -DRUNNER=<RunTestShard.sh>
#         -P TarnwickTestShards.cmake
#
# Lists the executable's tests (--gtest_list_tests), deals them out in listed order over
# min(SHARDS, ceil(tests / 4)) shards (neighbouring tests of one suite, often alike in cost, land in
# different shards), writes each shard's test names to <OUT_DIR>/<TARGET>.shard<i>.txt and the ctest
# lines that run them to <OUT_DIR>/<TARGET>_shards.cmake, which ctest includes. Each shard is one
# ctest test, "<TARGET>.Shard<i>of<n>", run by RUNNER: the shard's tests in one process, shuffled.
cmake_minimum_required(VERSION 3.25)

foreach(_var EXE TARGET OUT_DIR SHARDS SEED TIMEOUT RUNNER)
  if(NOT DEFINED ${_var} OR "${${_var}}" STREQUAL "")
    message(FATAL_ERROR "TarnwickTestShards: pass -D${_var}=...")
  endif()
endforeach()

execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _result TIMEOUT 120)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "${TARGET} --gtest_list_tests failed (${_result}):\n${_listing}\n${_errors}")
endif()

# The listing: a suite line ("Suite." or "Prefix/Suite/0.  # TypeParam = ..."), then its tests indented
# by two spaces ("  Name" or "  Name/0  # GetParam() = ..."). Disabled tests are not run, so not dealt.
string(REPLACE ";" "\\;" _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_tests "")
set(_suite "")
foreach(_line IN LISTS _lines)
  string(REGEX REPLACE " *#.*$" "" _line "${_line}")
  if(_line MATCHES "^([^ ]+\\.)$")
    set(_suite "${CMAKE_MATCH_1}")
  elseif(_line MATCHES "^  ([^ ]+)$" AND _suite)
    set(_name "${CMAKE_MATCH_1}")
    if(_suite MATCHES "(^|/)DISABLED_" OR _name MATCHES "^DISABLED_")
      continue()
    endif()
    list(APPEND _tests "${_suite}${_name}")
  endif()
endforeach()

list(LENGTH _tests _count)
math(EXPR _shards "(${_count} + 3) / 4")
if(_shards GREATER SHARDS)
  set(_shards ${SHARDS})
endif()
if(_shards LESS 1)
  set(_shards 1)
endif()

file(GLOB _old "${OUT_DIR}/${TARGET}.shard*.txt")
if(_old)
  file(REMOVE ${_old})
endif()
set(_index 0)
foreach(_test IN LISTS _tests)
  math(EXPR _shard "${_index} % ${_shards} + 1")
  string(APPEND _shard_${_shard} "${_test}\n")
  math(EXPR _index "${_index} + 1")
endforeach()

string(REPLACE "," ";" _labels "${LABELS}")
set(_ctest "# Written by TarnwickTestShards.cmake when ${TARGET} was built: ${_count} tests in ${_shards} shards.\n")
foreach(_shard RANGE 1 ${_shards})
  set(_list "${OUT_DIR}/${TARGET}.shard${_shard}.txt")
  file(WRITE "${_list}" "${_shard_${_shard}}")
  set(_name "${TARGET}.Shard${_shard}of${_shards}")
  string(APPEND _ctest "add_test([=[${_name}]=] sh [=[${RUNNER}]=] [=[${EXE}]=] [=[${_list}]=] ${SEED})\n")
  string(APPEND _ctest "set_tests_properties([=[${_name}]=] PROPERTIES LABELS [=[${_labels}]=] TIMEOUT ${TIMEOUT})\n")
endforeach()
file(WRITE "${OUT_DIR}/${TARGET}_shards.cmake" "${_ctest}")
