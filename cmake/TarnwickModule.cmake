# One static library per module: Public/ headers, Private/ sources, Tests/ beside them.
#
#   tw_module(<Name> [DEPS <module>...] [LIBS <external target>...] [LABEL engine|game])
#
# Modules register console variables, log categories, tags and other records from static
# objects, so every module is linked whole-archive into whatever uses it: a record is never
# dropped because nothing refers to its object file.

set(TW_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-unused-parameter -Wno-missing-field-initializers)

set(TW_ALL_MODULES "" CACHE INTERNAL "")

include(${CMAKE_CURRENT_LIST_DIR}/TarnwickBuildSpeed.cmake)

# The modules a module needs, itself included, dependencies first.
function(tw_module_closure OUT)
  set(_result "")
  foreach(_m IN LISTS ARGN)
    get_property(_deps GLOBAL PROPERTY TW_MODULE_DEPS_${_m})
    if(_deps)
      tw_module_closure(_sub ${_deps})
      list(APPEND _result ${_sub})
    endif()
    list(APPEND _result ${_m})
  endforeach()
  list(REMOVE_DUPLICATES _result)
  set(${OUT} ${_result} PARENT_SCOPE)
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
  cmake_parse_arguments(M "" "LABEL" "DEPS;LIBS" ${ARGN})
  if(NOT M_LABEL)
    set(M_LABEL game)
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
  # The plugin a module belongs to (Plugins/<Plugin>/Source/<Module>); empty for the engine and the game module.
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(_plugin "")
  if(_rel MATCHES "^Plugins/([^/]+)/Source/")
    set(_plugin ${CMAKE_MATCH_1})
  endif()
  target_compile_definitions(${NAME} PRIVATE TW_MODULE_NAME="${NAME}" UE_PLUGIN_NAME="${_plugin}")
  target_link_libraries(${NAME} PUBLIC ${M_DEPS})
  set_property(GLOBAL PROPERTY TW_MODULE_DEPS_${NAME} ${M_DEPS})
  target_link_libraries(${NAME} PUBLIC ${M_LIBS} Threads::Threads)
  set(TW_ALL_MODULES ${TW_ALL_MODULES} ${NAME} CACHE INTERNAL "")
  tw_speed_up(${NAME} MODULES ${NAME})

  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/*.cpp)
  if(TW_BUILD_TESTS AND _tests)
    add_executable(${NAME}Tests ${_tests})
    target_include_directories(${NAME}Tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Private
                                                    ${CMAKE_CURRENT_SOURCE_DIR}/Tests)
    target_compile_options(${NAME}Tests PRIVATE ${TW_WARNINGS})
    target_compile_definitions(${NAME}Tests PRIVATE UE_PLUGIN_NAME="${_plugin}")
    tw_link_modules(${NAME}Tests ${NAME})
    target_link_libraries(${NAME}Tests PRIVATE TestSupport GTest::gmock)
    tw_speed_up(${NAME}Tests TESTS MODULES ${NAME})
    gtest_discover_tests(${NAME}Tests PROPERTIES LABELS ${M_LABEL} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
