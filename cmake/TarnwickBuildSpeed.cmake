# Build speed and size: the LLVM linker, unity builds, precompiled headers shared between modules,
# the compiler cache, and compressed debug information.
#
# Unity builds: each module library and each module test executable compiles its sources in
# batches of TW_UNITY_BATCH_SIZE files. A file that cannot share a batch (a file-local name that
# another file of the module also defines, a macro it leaves defined, ...) is listed in the module's
# CMakeLists.txt after tw_module():
#
#   tw_unity_exclude(<Target> <file>...)      # paths relative to the module folder
#
# or marked with the SKIP_UNITY_BUILD_INCLUSION source property; either way it is compiled alone.
#
# Precompiled headers: the central engine headers are precompiled once per kind of target (see
# TW_PCH_LEVELS below) in a small donor target, and every module, test executable, benchmark and
# program of that kind reuses the donor's header (REUSE_FROM). A reused header is valid only where
# the compile flags and every macro it names agree, so the per-target TW_MODULE_NAME (which the
# reflection macros expand) is not given on the command line: it is defined in each unity batch
# after the precompiled header, and on the command line only for the files compiled alone, which
# then do without the precompiled header. Any mismatch is an error (-Winvalid-pch with -Werror).
# Without unity batches (-DTW_UNITY_BUILD=OFF) each target precompiles the headers for itself.
#
# Batches and precompiled headers can hide a missing #include; a build configured with
# -DTW_UNITY_BUILD=OFF -DTW_PCH=OFF compiles every file on its own includes, as the fuzz build does.
#
# The compiler cache (ccache) is used when it is installed and no other launcher was chosen.
#
# Debug information is compressed (-gz) in every object and executable: each test executable and
# benchmark links most of the tree, so uncompressed it carries the same debug sections dozens of
# times over. Debuggers and the sanitizers read the compressed sections as they are.

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

# The LLVM linker (Debian's lld), when it is installed and no linker was chosen: every test executable
# links most of the tree whole-archive, which lld does several times faster than GNU ld.
# -DTW_USE_LLD=OFF links with the compiler's default linker.
option(TW_USE_LLD "Link with lld when it is installed" ON)
if(TW_USE_LLD AND NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=")
  check_linker_flag(CXX -fuse-ld=lld TW_HAVE_LLD)
  if(TW_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
check_cxx_compiler_flag(-gz TW_HAVE_COMPRESSED_DEBUG_COMPILE)
check_linker_flag(CXX -gz TW_HAVE_COMPRESSED_DEBUG_LINK)
if(TW_HAVE_COMPRESSED_DEBUG_COMPILE AND TW_HAVE_COMPRESSED_DEBUG_LINK)
  add_compile_options(-gz)
  add_link_options(-gz)
endif()

option(TW_UNITY_BUILD "Compile the sources of each module in batches (unity build)" ON)
option(TW_PCH "Precompile the central engine headers, shared between modules" ON)
set(TW_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")

# The fuzz targets instrument some modules and not others: flags differ between modules, so a
# shared precompiled header cannot serve them.
if(TW_BUILD_FUZZ)
  set(TW_PCH OFF)
endif()

# ccache: used when installed, unless a launcher was chosen (-DCMAKE_CXX_COMPILER_LAUNCHER=...).
# With precompiled headers, ccache hits only when told that the time macros and the macros a
# precompiled header was built with do not change its output; the launcher passes that setting,
# added to what the user's ccache configuration already has.
if(NOT DEFINED CMAKE_CXX_COMPILER_LAUNCHER AND NOT DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER})
  find_program(TW_CCACHE_PROGRAM ccache)
  if(TW_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${TW_CCACHE_PROGRAM})
  endif()
endif()
if(TW_PCH AND CMAKE_CXX_COMPILER_LAUNCHER)
  list(GET CMAKE_CXX_COMPILER_LAUNCHER 0 _tw_launcher)
  get_filename_component(_tw_launcher_name ${_tw_launcher} NAME)
  if(_tw_launcher_name STREQUAL "ccache")
    execute_process(COMMAND ${_tw_launcher} --get-config sloppiness
                    OUTPUT_VARIABLE _tw_sloppiness OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE " " "" _tw_sloppiness "${_tw_sloppiness}")
    string(REPLACE "," ";" _tw_sloppiness "${_tw_sloppiness}")
    list(APPEND _tw_sloppiness pch_defines time_macros)
    list(REMOVE_DUPLICATES _tw_sloppiness)
    list(REMOVE_ITEM _tw_sloppiness "")
    string(REPLACE ";" "," _tw_sloppiness "${_tw_sloppiness}")
    find_program(TW_ENV_PROGRAM env REQUIRED)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${TW_ENV_PROGRAM} CCACHE_SLOPPINESS=${_tw_sloppiness} ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
endif()

# The headers precompiled for each kind of target: "core" for what needs only the Core module,
# "object" for what sees the object model; a "-tests" kind adds the test framework.
set(TW_PCH_LEVELS core object)
set(TW_PCH_HEADERS_core <CoreMinimal.h>)
set(TW_PCH_ANCHOR_core Core)
set(TW_PCH_HEADERS_object <CoreMinimal.h> <UObject/Object.h>)
set(TW_PCH_ANCHOR_object CoreUObject)
set(TW_PCH_TEST_HEADERS <gtest/gtest.h>)

# The kind of precompiled header for a target that uses the given modules.
function(tw_pch_level OUT)
  tw_module_closure(_all ${ARGN})
  set(_level "")
  foreach(_l IN LISTS TW_PCH_LEVELS)
    if(TW_PCH_ANCHOR_${_l} IN_LIST _all)
      set(_level ${_l})
    endif()
  endforeach()
  set(${OUT} "${_level}" PARENT_SCOPE)
endfunction()

# The donor target that precompiles the headers of one kind, made when first needed.
function(tw_pch_donor OUT LEVEL TESTS)
  set(_name TwPch_${LEVEL})
  if(TESTS)
    string(APPEND _name _tests)
  endif()
  if(NOT TARGET ${_name})
    set(_src ${CMAKE_BINARY_DIR}/pch/${_name}.cpp)
    if(NOT EXISTS ${_src})
      file(WRITE ${_src} "// Compiles the precompiled header that other targets reuse.\n")
    endif()
    add_library(${_name} STATIC ${_src})
    # The include folders of the anchor module and everything it uses, without a build dependency on it.
    target_include_directories(${_name} PRIVATE
      $<TARGET_PROPERTY:${TW_PCH_ANCHOR_${LEVEL}},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_options(${_name} PRIVATE ${TW_WARNINGS})
    set(_headers ${TW_PCH_HEADERS_${LEVEL}})
    if(TESTS)
      target_link_libraries(${_name} PRIVATE GTest::gtest)
      list(APPEND _headers ${TW_PCH_TEST_HEADERS})
    endif()
    target_precompile_headers(${_name} PRIVATE ${_headers})
    set_target_properties(${_name} PROPERTIES UNITY_BUILD OFF)
  endif()
  set(${OUT} ${_name} PARENT_SCOPE)
endfunction()

# Unity build and precompiled header for one target; the rest is settled at the end of the folder
# (tw_speed_finish), once the module's CMakeLists.txt has added its own definitions and exclusions.
#   tw_speed_up(<Target> [TESTS] [MODULES <module>...])
function(tw_speed_up TARGET)
  cmake_parse_arguments(S "TESTS" "" "MODULES" ${ARGN})
  if(TW_UNITY_BUILD)
    set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                               UNITY_BUILD_BATCH_SIZE ${TW_UNITY_BATCH_SIZE})
    # A batch includes the module's .cpp files, so GCC takes their file-local types for a header's.
    target_compile_options(${TARGET} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  if(TW_PCH)
    tw_pch_level(_level ${S_MODULES})
    if(_level)
      if(TW_UNITY_BUILD)
        tw_pch_donor(_donor ${_level} "${S_TESTS}")
        target_precompile_headers(${TARGET} REUSE_FROM ${_donor})
      else()
        # Without unity batches the module name is on the command line, so each target builds its own.
        set(_headers ${TW_PCH_HEADERS_${_level}})
        if(S_TESTS)
          list(APPEND _headers ${TW_PCH_TEST_HEADERS})
        endif()
        target_precompile_headers(${TARGET} PRIVATE ${_headers})
      endif()
    endif()
  endif()
  cmake_language(EVAL CODE "cmake_language(DEFER CALL tw_speed_finish [[${TARGET}]])")
endfunction()

# Sources of a target that are compiled alone, outside the unity batches.
function(tw_unity_exclude TARGET)
  if(NOT TARGET ${TARGET})
    return()  # a test executable when the tests are not built
  endif()
  foreach(_f IN LISTS ARGN)
    if(NOT IS_ABSOLUTE ${_f})
      set(_f ${CMAKE_CURRENT_SOURCE_DIR}/${_f})
    endif()
    if(NOT EXISTS ${_f})
      message(FATAL_ERROR "tw_unity_exclude(${TARGET}): no file ${_f}")
    endif()
    set_source_files_properties(${_f} TARGET_DIRECTORY ${TARGET} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# Moves TW_MODULE_NAME from the command line into the unity batches (after the precompiled header);
# the files compiled alone keep it on their own command line and do without the shared header.
function(tw_speed_finish TARGET)
  if(NOT TW_UNITY_BUILD)
    return()
  endif()
  get_target_property(_defs ${TARGET} COMPILE_DEFINITIONS)
  if(NOT _defs)
    return()
  endif()
  set(_module_def "")
  set(_kept "")
  foreach(_d IN LISTS _defs)
    if(_d MATCHES "^TW_MODULE_NAME=")
      set(_module_def ${_d})
    else()
      list(APPEND _kept ${_d})
    endif()
  endforeach()
  if(NOT _module_def)
    return()
  endif()
  set_property(TARGET ${TARGET} PROPERTY COMPILE_DEFINITIONS ${_kept})
  string(REGEX REPLACE "^TW_MODULE_NAME=" "" _value "${_module_def}")
  set_property(TARGET ${TARGET} PROPERTY UNITY_BUILD_CODE_BEFORE_INCLUDE
               "#undef TW_MODULE_NAME\n#define TW_MODULE_NAME ${_value}")
  get_target_property(_sources ${TARGET} SOURCES)
  foreach(_s IN LISTS _sources)
    get_source_file_property(_skip ${_s} TARGET_DIRECTORY ${TARGET} SKIP_UNITY_BUILD_INCLUSION)
    if(_skip)
      set_property(SOURCE ${_s} TARGET_DIRECTORY ${TARGET} APPEND PROPERTY COMPILE_DEFINITIONS ${_module_def})
      set_property(SOURCE ${_s} TARGET_DIRECTORY ${TARGET} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
