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

# lumora_add_gtest(<name> SOURCES ... LIBS ... [QT])
# QT: the test runs with one offscreen QApplication (framework test support provides main()).
function(lumora_add_gtest name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE vxframework_testmain)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE LUMORA_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${LUMORA_TEST_ENVIRONMENT}" TIMEOUT 300)
endfunction()
