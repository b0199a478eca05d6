# Configures the fuzz preset into a scratch folder: a preset that does not configure is a fuzzer
# that never runs. Configuring compiles none of the project's code, so where clang is missing the
# compilers of the calling build stand in and the check still runs.
#   cmake -DSOURCE=<tree> -DSCRATCH=<folder> -DFALLBACK_C=<cc> -DFALLBACK_CXX=<c++> -P check-fuzz-preset.cmake
find_program(FUZZ_CLANG clang)
find_program(FUZZ_CLANGXX clang++)
set(compilers "")
if(NOT FUZZ_CLANG OR NOT FUZZ_CLANGXX)
  set(compilers "-DCMAKE_C_COMPILER=${FALLBACK_C}" "-DCMAKE_CXX_COMPILER=${FALLBACK_CXX}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${CMAKE_COMMAND}" --preset fuzz -S "${SOURCE}" -B "${SCRATCH}" ${compilers}
                WORKING_DIRECTORY "${SOURCE}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The fuzz preset does not configure:\n${output}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
