# Helpers shared by every folder's CMakeLists.txt.

set(LUMORA_LSAN_SUPPRESSIONS "${CMAKE_SOURCE_DIR}/scripts/lsan.supp")
set(LUMORA_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "QT_NO_GLIB=1"
  "LC_ALL=C"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
  "LSAN_OPTIONS=suppressions=${LUMORA_LSAN_SUPPRESSIONS}:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "LUMORA_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
)

# lumora_sources(<var> <dir>...): every .cpp and .h under the folders, so a new file needs no
# edit of a CMakeLists.txt.
function(lumora_sources var)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    list(APPEND result ${found})
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# lumora_add_gtest(<name> SOURCES ... LIBS ... [DEFINITIONS ...] [QT])
# QT: the test runs with one offscreen QApplication (framework test support provides main()).
# DEFINITIONS: further compile definitions; given here, not on the target afterwards, because
# presets that build no tests (fuzz) have no such target.
function(lumora_add_gtest name)
  if(NOT LUMORA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE vxframework_testmain)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE LUMORA_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data" ${ARG_DEFINITIONS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${LUMORA_TEST_ENVIRONMENT}" TIMEOUT 300)
endfunction()

# lumora_add_fuzz_target(<name> SOURCES ... LIBS ... CORPUS <dir>...)
# The sources define LLVMFuzzerTestOneInput (tests/fuzz/fuzzsupport.h has what they share). The
# fuzz preset (clang, LUMORA_FUZZ=ON) builds a libFuzzer binary; the other presets build a test
# (<name>_replay) that replays every file of the seed folders through the same entry point, so
# `make test` keeps the seeds passing without clang.
option(LUMORA_FUZZ "Build the libFuzzer targets (clang only)" OFF)
function(lumora_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;CORPUS" ${ARGN})
  if(LUMORA_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/fuzz")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    if(NOT TARGET fuzz-all)
      add_custom_target(fuzz-all)
    endif()
    add_dependencies(fuzz-all ${name})
  elseif(LUMORA_BUILD_TESTS)
    add_executable(${name}_replay ${ARG_SOURCES} "${CMAKE_SOURCE_DIR}/cmake/fuzz_replay_main.cpp")
    target_include_directories(${name}_replay PRIVATE "${CMAKE_SOURCE_DIR}/tests/fuzz")
    target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS} GTest::gtest_main)
    # The folders as one text, '|' between them.
    string(REPLACE ";" "|" corpus "${ARG_CORPUS}")
    target_compile_definitions(${name}_replay PRIVATE LUMORA_FUZZ_CORPUS="${corpus}")
    gtest_discover_tests(${name}_replay
      DISCOVERY_MODE PRE_TEST
      TEST_PREFIX "${name}."
      PROPERTIES ENVIRONMENT "${LUMORA_TEST_ENVIRONMENT}" TIMEOUT 600)
  endif()
endfunction()
