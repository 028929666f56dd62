# Build settings shared by every target: warnings, sanitizers, ccache, and the helpers that declare tests.

option(DERVANE_FUZZ "Build only the fuzzing harnesses of fuzz/ (clang with libFuzzer); off for the program and tests" OFF)
option(DERVANE_TSAN_ONLY "Build only the routing libraries, for the ThreadSanitizer run" OFF)
set(DERVANE_SANITIZE "" CACHE STRING "Sanitizers: empty, 'address' (ASan+UBSan) or 'thread'")

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# lld links the large sanitizer-built test programs several times faster than the default linker; linking is most
# of a build once ccache has the objects.
option(DERVANE_USE_LLD "Link with lld when the compiler can" ON)
if(DERVANE_USE_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" DERVANE_HAVE_LLD)
  if(DERVANE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# Aggregates are written with the members that matter and the rest left to their defaults, so that warning is off.
add_compile_options(-Wall -Wextra -Wpedantic -Wno-unused-parameter -Wno-missing-field-initializers)

if(DERVANE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Programs of this build are linked at a fixed address. A position-independent test program carries millions of
  # relative relocations (the sanitizer's descriptions of every global, the tests' tables), which the loader wrote
  # into every page of its data at each start: about a third of a test process's start, paid again by each test
  # entry and each helper process the tests start. The objects are compiled as before, so ccache still hits.
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>")
elseif(DERVANE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT DERVANE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "DERVANE_SANITIZE must be empty, 'address' or 'thread'")
endif()

# Tests run a whole program (or a shard of it) per process: each process starts Qt, the sanitizers and any shared
# data (the road network) once for all its cases, instead of once per case.
set(DERVANE_TEST_SOURCES_PER_SHARD 4 CACHE STRING
    "Test sources per ctest entry: a program with more sources runs as several shards in parallel")

# dervane_add_test(<name> SOURCES <files...> LIBS <targets...> LABELS <labels...> [ENV <VAR=value...>]
#                  [SHARDS <n>])
# One GoogleTest executable. It runs as one ctest entry named <name>, or, for a program of many sources (database
# tests count double), as shards <name>:1/<n> ... <name>:<n>/<n> that split its cases (GoogleTest's own sharding);
# SHARDS fixes the count (1 for a program whose every process loads heavy data, such as the road network). Every
# entry carries the labels, so `ctest -L db` runs a slice; `ctest -R <name>` runs one program. A single case:
# `<build>/<folder>/<name> --gtest_filter='Suite.Case'`.
function(dervane_add_test name)
  cmake_parse_arguments(T "" "SHARDS" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # Once the folder's CMakeLists.txt has given the program its definitions.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL dervane_relocate_test_paths ${name})")

  list(LENGTH T_SOURCES sources)
  # Database tests weigh double: each case runs on both engines, each time on a fresh database.
  if("db" IN_LIST T_LABELS)
    math(EXPR sources "${sources} * 2")
  endif()
  if(NOT T_SHARDS)
    math(EXPR T_SHARDS "(${sources} + ${DERVANE_TEST_SOURCES_PER_SHARD} - 1) / ${DERVANE_TEST_SOURCES_PER_SHARD}")
    # An odd count: GoogleTest deals cases out in turn, and with an even count every PostgreSQL case of a suite
    # that runs on both engines would land in the same shard.
    if(T_SHARDS GREATER 1)
      math(EXPR T_SHARDS "${T_SHARDS} | 1")
    endif()
  endif()
  # Longer entries start first (ctest -j runs the highest cost first while it has no timings of its own yet).
  math(EXPR cost "${sources} * 10 / ${T_SHARDS}")
  # A failing entry shows its whole GoogleTest output (every case run, each failure with its message, and the list
  # of failed cases at the end); a case that crashes is the last one started.
  if(T_SHARDS LESS_EQUAL 1)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" COST ${cost})
    if(T_ENV)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENV}")
    endif()
    return()
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(entry "${name}:${number}/${T_SHARDS}")
    add_test(NAME ${entry} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${entry} PROPERTIES LABELS "${T_LABELS}" COST ${cost}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index};${T_ENV}")
  endforeach()
endfunction()


# A test program's definitions that name a file of this checkout (NAME="/path/in/the/tree" or
# NAME="$<TARGET_FILE:target>") become ::dervane_test::PathFromProgram("path/relative/to/the/program"): the compiled
# text then is the same in every clone, so ccache reuses it wherever CI clones the repository, and the path is
# still found at run time (testsupport/ProgramPath.h). Other definitions stay as they are. Such a definition becomes
# an expression of type const char*, which code must join with std::string rather than paste as a string literal
# ("a" NAME "b"); so a program asks for it: set_target_properties(<name> PROPERTIES DERVANE_PORTABLE_PATHS ON).
get_filename_component(DERVANE_PROGRAM_PATH_HEADER ${CMAKE_CURRENT_LIST_DIR}/../testsupport/ProgramPath.h ABSOLUTE)
function(dervane_relocate_test_paths name)
  get_target_property(portable ${name} DERVANE_PORTABLE_PATHS)
  get_target_property(definitions ${name} COMPILE_DEFINITIONS)
  if(NOT portable OR NOT definitions)
    return()
  endif()
  set(relocated "")
  set(changed FALSE)
  foreach(definition IN LISTS definitions)
    if(definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=\"(.*)\"$")
      set(macro ${CMAKE_MATCH_1})
      set(value ${CMAKE_MATCH_2})
      set(inside FALSE)
      foreach(root IN ITEMS ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
        string(FIND "${value}/" "${root}/" at)
        if(at EQUAL 0)
          set(inside TRUE)
        endif()
      endforeach()
      if(value MATCHES "^\\$<TARGET_FILE(_DIR)?:[^>]+>$")
        set(inside TRUE)
      endif()
      if(inside)
        set(definition
            "${macro}=::dervane_test::PathFromProgram(\"$<PATH:RELATIVE_PATH,${value},$<TARGET_FILE_DIR:${name}>>\")")
        set(changed TRUE)
      endif()
    endif()
    list(APPEND relocated "${definition}")
  endforeach()
  if(changed)
    set_target_properties(${name} PROPERTIES COMPILE_DEFINITIONS "${relocated}")
    target_compile_options(${name} PRIVATE -include ${DERVANE_PROGRAM_PATH_HEADER})
  endif()
endfunction()
