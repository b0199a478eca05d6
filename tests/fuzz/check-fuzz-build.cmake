# Builds one fuzz target with clang in the fuzz preset's configuration: configuring alone does not
# see code that only clang refuses (the fuzz preset also builds without precompiled headers, so a
# header that leans on another one's includes shows here). The target is the banner logo's, which
# pulls in the framework and the view. The scratch folder is kept, so that a second run builds only
# what changed; it is built unoptimised and without debug information, to keep the check short.
#   cmake -DSOURCE=<tree> -DSCRATCH=<folder> -DTARGET=<fuzz target> -P check-fuzz-build.cmake
find_program(FUZZ_CLANG clang)
find_program(FUZZ_CLANGXX clang++)
if(NOT FUZZ_CLANG OR NOT FUZZ_CLANGXX)
  message(FATAL_ERROR "clang is missing: scripts/setup-deps.sh installs it")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --preset fuzz -S "${SOURCE}" -B "${SCRATCH}"
                        -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0
                WORKING_DIRECTORY "${SOURCE}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The fuzz preset does not configure:\n${output}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${SCRATCH}" --target "${TARGET}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The fuzz target ${TARGET} does not build with clang:\n${output}")
endif()
