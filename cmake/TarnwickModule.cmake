# One static library per module: Public/ headers, Private/ sources, Tests/ beside them.
#
#   tw_module(<Name> LAYER engine|plugin|game|devtools [DEPS <module>...] [TEST_DEPS <module>...]
#             [LIBS <external target>...] [LABEL <ctest label>] [PACKAGE <script package>])
#
# LAYER is the module's layer and must fit its folder: Engine/Source/ is engine, Plugins/ plugin or devtools,
# Source/ game or devtools (cmake/TarnwickLayering.cmake checks the rest of the layering). The ctest label of
# the module's tests is LABEL, by default "engine" for an engine module and "game" for the others.
#
# DEPS and TEST_DEPS name modules defined before this one (the tree adds them in order: Engine/Source, Plugins,
# Source), so the modules' DEPS have no cycle and each module's closure is known when it is defined.
#
# Modules register console variables, log categories, tags and other records from static
# objects, so every module is linked whole-archive into whatever uses it: a record is never
# dropped because nothing refers to its object file.

set(TW_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-unused-parameter -Wno-missing-field-initializers)

set(TW_ALL_MODULES "" CACHE INTERNAL "")

include(${CMAKE_CURRENT_LIST_DIR}/TarnwickBuildSpeed.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TarnwickGraph.cmake)

# ThreadTests builds every module's threading test executable (those labelled "threads").
if(TW_BUILD_TESTS AND NOT TARGET ThreadTests)
  add_custom_target(ThreadTests)
endif()

# The modules a module needs, itself included, dependencies first. Each module's own closure is worked out
# once, when it is defined (TW_MODULE_CLOSURE_<Module>); a name that is no module stands for itself.
function(tw_module_closure OUT)
  set(_result "")
  foreach(_m IN LISTS ARGN)
    get_property(_closure GLOBAL PROPERTY TW_MODULE_CLOSURE_${_m})
    if(_closure)
      list(APPEND _result ${_closure})
    else()
      list(APPEND _result ${_m})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _result)
  set(${OUT} ${_result} PARENT_SCOPE)
endfunction()

# Checks a module's DEPS and TEST_DEPS before its closure is worked out: a module may name only modules defined
# before it. A name not defined yet is kept pending: when that module comes and its DEPS lead back here, they form
# a cycle, named whole; otherwise the end of the configuration reports it as against the order.
function(tw_module_check_deps NAME DEPS TEST_DEPS)
  foreach(_kind DEPS TEST_DEPS)
    foreach(_d IN LISTS ${_kind})
      if(_d STREQUAL NAME)
        message(FATAL_ERROR "tw_module(${NAME}): the module DEPS form a cycle: ${NAME} -> ${NAME}")
      endif()
      get_property(_defined GLOBAL PROPERTY TW_MODULE_CLOSURE_${_d} SET)
      if(NOT _defined)
        set_property(GLOBAL APPEND PROPERTY TW_MODULE_PENDING "${NAME}|${_kind}|${_d}")
      endif()
    endforeach()
  endforeach()
  # Modules that named this one before it was defined: a path of DEPS from here back to one of them is a cycle.
  get_property(_pending GLOBAL PROPERTY TW_MODULE_PENDING)
  foreach(_entry IN LISTS _pending)
    string(REPLACE "|" ";" _parts "${_entry}")
    list(GET _parts 0 _from)
    list(GET _parts 1 _kind)
    list(GET _parts 2 _to)
    if(NOT _to STREQUAL NAME OR NOT _kind STREQUAL "DEPS")
      continue()
    endif()
    # The shortest way back names the cycle.
    set(_cycle "")
    foreach(_d IN LISTS DEPS)
      tw_deps_shortest_path(TW_MODULE_DEPS_ ${_d} ${_from} _path)
      list(LENGTH _path _length)
      list(LENGTH _cycle _shortest)
      if(_path AND (NOT _cycle OR _length LESS _shortest))
        set(_cycle ${_path})
      endif()
    endforeach()
    if(_cycle)
      list(PREPEND _cycle ${_from} ${NAME})
      list(JOIN _cycle " -> " _text)
      message(FATAL_ERROR "tw_module(${NAME}): the module DEPS form a cycle: ${_text} "
                          "(${_from} names ${NAME}, which is defined after it)")
    endif()
  endforeach()
endfunction()

# At the end of the configuration: every name a module's DEPS or TEST_DEPS held before it was defined.
function(tw_module_check_pending)
  get_property(_pending GLOBAL PROPERTY TW_MODULE_PENDING)
  set(_problems "")
  foreach(_entry IN LISTS _pending)
    string(REPLACE "|" ";" _parts "${_entry}")
    list(GET _parts 0 _from)
    list(GET _parts 1 _kind)
    list(GET _parts 2 _to)
    get_property(_defined GLOBAL PROPERTY TW_MODULE_CLOSURE_${_to} SET)
    if(_defined)
      string(APPEND _problems "\n  tw_module(${_from}): ${_kind} ${_to}, a module defined after ${_from}: against the order "
                              "${_from} -> ${_to} (a module names only modules added before it)")
    else()
      string(APPEND _problems "\n  tw_module(${_from}): ${_kind} ${_to}, which is no module")
    endif()
  endforeach()
  if(_problems)
    message(FATAL_ERROR "Module dependencies against the order, or on no module:${_problems}")
  endif()
endfunction()

# Links modules, and every module they need, into an executable. The archives are also given
# to the linker once, whole, so that their static registrations are all kept.
function(tw_link_modules TARGET)
  tw_module_closure(_all ${ARGN})
  target_link_libraries(${TARGET} PRIVATE ${_all})
  set(_files "")
  foreach(_m IN LISTS _all)
    string(APPEND _files " $<TARGET_FILE:${_m}>")
  endforeach()
  target_link_options(${TARGET} PRIVATE "SHELL:-Wl,--whole-archive${_files} -Wl,--no-whole-archive")
endfunction()

function(tw_module NAME)
  cmake_parse_arguments(M "" "LABEL;PACKAGE;LAYER" "DEPS;LIBS;TEST_DEPS" ${ARGN})
  # The layer, which the folder bounds.
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(_rel MATCHES "^Engine/Source/")
    set(_layers engine)
  elseif(_rel MATCHES "^Plugins/")
    set(_layers plugin devtools)
  else()
    set(_layers game devtools)
  endif()
  list(JOIN _layers " or " _layers_text)
  if(NOT M_LAYER)
    message(FATAL_ERROR "tw_module(${NAME}): no LAYER; a module in ${_rel} declares LAYER ${_layers_text}")
  endif()
  if(NOT M_LAYER IN_LIST _layers)
    message(FATAL_ERROR "tw_module(${NAME}): LAYER ${M_LAYER}, but a module in ${_rel} declares LAYER ${_layers_text}")
  endif()
  if(NOT M_LABEL)
    if(M_LAYER STREQUAL "engine")
      set(M_LABEL engine)
    else()
      set(M_LABEL game)
    endif()
  endif()
  tw_module_check_deps(${NAME} "${M_DEPS}" "${M_TEST_DEPS}")
  get_property(_check_queued GLOBAL PROPERTY TW_MODULE_PENDING_CHECK SET)
  if(NOT _check_queued)
    set_property(GLOBAL PROPERTY TW_MODULE_PENDING_CHECK TRUE)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tw_module_check_pending)
  endif()
  # The script package the module's classes, structs, enums and native tags are registered under
  # ("/Script/<Package>.<Class>"): the module's own name unless several modules share one package.
  if(NOT M_PACKAGE)
    set(M_PACKAGE ${NAME})
  endif()
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/Private/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/Public/*.cpp)
  if(NOT _src)
    message(FATAL_ERROR "Module ${NAME} has no sources under Private/")
  endif()
  add_library(${NAME} STATIC ${_src})
  target_include_directories(${NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Public
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Private)
  target_compile_options(${NAME} PRIVATE ${TW_WARNINGS})
  # The plugin a module belongs to (Plugins/<Plugin>/Source/<Module>); empty for the engine and the game modules.
  set(_plugin "")
  if(_rel MATCHES "^Plugins/([^/]+)/Source/")
    set(_plugin ${CMAKE_MATCH_1})
  endif()
  target_compile_definitions(${NAME} PRIVATE TW_MODULE_NAME="${M_PACKAGE}" UE_PLUGIN_NAME="${_plugin}")
  target_link_libraries(${NAME} PUBLIC ${M_DEPS})
  set_property(GLOBAL PROPERTY TW_MODULE_DEPS_${NAME} ${M_DEPS})
  tw_module_closure(_closure ${M_DEPS})
  list(APPEND _closure ${NAME})
  set_property(GLOBAL PROPERTY TW_MODULE_CLOSURE_${NAME} ${_closure})
  set_property(GLOBAL PROPERTY TW_MODULE_LAYER_${NAME} ${M_LAYER})
  set_property(GLOBAL PROPERTY TW_MODULE_DIR_${NAME} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${NAME} PUBLIC ${M_LIBS} Threads::Threads)
  set(TW_ALL_MODULES ${TW_ALL_MODULES} ${NAME} CACHE INTERNAL "")
  tw_speed_up(${NAME} MODULES ${NAME})

  if(NOT TW_BUILD_TESTS)
    return()
  endif()
  # Tests/Support/: fixtures and test types that the tests of this module and of the modules above
  # it share (a library of its own, linked by every test executable whose modules include this one).
  file(GLOB _support_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/Support/*.cpp)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/Support)
    if(_support_src)
      add_library(${NAME}TestSupport STATIC ${_support_src})
      target_compile_options(${NAME}TestSupport PRIVATE ${TW_WARNINGS})
      target_link_libraries(${NAME}TestSupport PUBLIC ${NAME} TestSupport GTest::gmock)
      target_include_directories(${NAME}TestSupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Tests/Support)
      # A fixture may build on the fixtures of the modules below (they are defined first).
      tw_module_closure(_below ${M_DEPS})
      foreach(_m IN LISTS _below)
        if(TARGET ${_m}TestSupport)
          target_link_libraries(${NAME}TestSupport PUBLIC ${_m}TestSupport)
        endif()
      endforeach()
      tw_speed_up(${NAME}TestSupport TESTS MODULES ${NAME})
    else()
      add_library(${NAME}TestSupport INTERFACE)
      target_link_libraries(${NAME}TestSupport INTERFACE ${NAME} TestSupport)
      target_include_directories(${NAME}TestSupport INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/Tests/Support)
    endif()
  endif()
  # Tests/Threads/: the module's threading tests, in an executable of their own labelled "threads"
  # (the thread-sanitizer step runs that label); the rest of Tests/ is the module's test executable.
  # Tests/Program/: tests that run the whole program in the test process (its start-up reads its own
  # project's configuration and its end tears the engine down), in an executable of their own, so the
  # process-wide state one such run leaves cannot reach the module's other tests.
  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/*.cpp)
  file(GLOB_RECURSE _thread_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/Threads/*.cpp)
  file(GLOB_RECURSE _program_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/Program/*.cpp)
  if(_support_src)
    list(REMOVE_ITEM _tests ${_support_src})
  endif()
  if(_thread_tests)
    list(REMOVE_ITEM _tests ${_thread_tests})
  endif()
  if(_program_tests)
    list(REMOVE_ITEM _tests ${_program_tests})
  endif()
  if(_tests)
    tw_module_test_executable(${NAME} ${NAME}Tests "${M_LABEL}" "${_plugin}" "${M_TEST_DEPS}" ${_tests})
  endif()
  if(_program_tests)
    tw_module_test_executable(${NAME} ${NAME}ProgramTests "${M_LABEL}" "${_plugin}" "${M_TEST_DEPS}" ${_program_tests})
  endif()
  if(_thread_tests)
    tw_module_test_executable(${NAME} ${NAME}ThreadTests "${M_LABEL};threads" "${_plugin}" "${M_TEST_DEPS}" ${_thread_tests})
    add_dependencies(ThreadTests ${NAME}ThreadTests)
  endif()
endfunction()

# One test executable of a module: its sources, the module and what it needs linked whole, the test
# support libraries of those modules, and the tests discovered for ctest under the given labels.
function(tw_module_test_executable MODULE TARGET LABELS PLUGIN TEST_DEPS)
  add_executable(${TARGET} ${ARGN})
  target_include_directories(${TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Private ${CMAKE_CURRENT_SOURCE_DIR}/Tests)
  target_compile_options(${TARGET} PRIVATE ${TW_WARNINGS})
  target_compile_definitions(${TARGET} PRIVATE UE_PLUGIN_NAME="${PLUGIN}")
  tw_link_modules(${TARGET} ${MODULE} ${TEST_DEPS})
  tw_module_closure(_all ${MODULE} ${TEST_DEPS})
  foreach(_m IN LISTS _all)
    if(TARGET ${_m}TestSupport)
      target_link_libraries(${TARGET} PRIVATE ${_m}TestSupport)
    endif()
  endforeach()
  target_link_libraries(${TARGET} PRIVATE TestSupport GTest::gmock)
  tw_speed_up(${TARGET} TESTS MODULES ${MODULE} ${TEST_DEPS})
  tw_test_shards(${TARGET} "${LABELS}")
endfunction()

# ctest runs each test executable as shards: once the executable is built, its tests are dealt out
# over at most TW_TEST_SHARDS shards (cmake/TarnwickTestShards.cmake), and each shard runs its tests in
# one process, shuffled with a fixed seed (cmake/RunTestShard.sh), so a test that leans on another's
# state fails instead of passing by luck of the order; a failed shard runs its tests again one by one,
# so the failure names its test. The tests of a shard are listed in <build folder>/<target>.shard<i>.txt;
# run one test alone with the executable's own --gtest_filter.
set(TW_SHUFFLE_SEED 7 CACHE STRING "Seed of the shuffled test shards")
if(NOT DEFINED CACHE{TW_TEST_SHARDS})
  # About two shards per core, so the largest executables spread over every core.
  execute_process(COMMAND nproc OUTPUT_VARIABLE _tw_cores OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT _tw_cores MATCHES "^[0-9]+$")
    cmake_host_system_information(RESULT _tw_cores QUERY NUMBER_OF_LOGICAL_CORES)
  endif()
  math(EXPR _tw_shards "2 * ${_tw_cores}")
  set(TW_TEST_SHARDS ${_tw_shards} CACHE STRING "Most shards one test executable is run in")
endif()
function(tw_test_shards TARGET LABELS)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR})
  string(REPLACE ";" "," _labels "${LABELS}")
  add_custom_command(TARGET ${TARGET} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${TARGET}> -DTARGET=${TARGET} -DOUT_DIR=${_dir}
            -DSHARDS=${TW_TEST_SHARDS} -DLABELS=${_labels} -DSEED=${TW_SHUFFLE_SEED} -DTIMEOUT=1200
            -DRUNNER=${PROJECT_SOURCE_DIR}/cmake/RunTestShard.sh -P ${PROJECT_SOURCE_DIR}/cmake/TarnwickTestShards.cmake
    BYPRODUCTS ${_dir}/${TARGET}_shards.cmake
    VERBATIM)
  # ctest reads the shards once the executable has been built; before that, one test says so.
  set(_include ${_dir}/${TARGET}_include.cmake)
  file(WRITE ${_include}
       "if(EXISTS [=[${_dir}/${TARGET}_shards.cmake]=])\n"
       "  include([=[${_dir}/${TARGET}_shards.cmake]=])\n"
       "else()\n"
       "  add_test([=[${TARGET}_NOT_BUILT]=] [=[${TARGET}_NOT_BUILT]=])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()
