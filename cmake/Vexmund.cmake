# Helpers that every folder uses to declare its tests, fuzz targets and benchmarks.

# Test programs also set the guard and the offscreen platform in their own main
# (tests/support/TestMain.cpp), so they hold however a test is started.
set(VEXMUND_TEST_ENV
    "VEXMUND_NET_GUARD=loopback"
    "QT_QPA_PLATFORM=offscreen")

# vexmund_test(<name> SOURCES ... LIBS ... [ENV k=v ...])
# A GoogleTest program; its cases are registered one by one with CTest.
function(vexmund_test name)
  if(VEXMUND_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
      VEXMUND_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VEXMUND_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # A list inside PROPERTIES must keep its separators escaped.
  string(REPLACE ";" "\\;" test_env "${VEXMUND_TEST_ENV};${T_ENV}")
  gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "${test_env}" TIMEOUT 300)
endfunction()

# Every fuzz run, the smoke test of a normal build as well as `make fuzz`, flags an input that
# runs longer than this (seconds) and a process whose memory peaks above this (MB): a parse
# whose cost grows out of proportion or a queue without bound is a fault like a crash.
# Sanitizer builds are slower and larger; the values leave them room.
set(VEXMUND_FUZZ_TIMEOUT 25)
set(VEXMUND_FUZZ_RSS_LIMIT_MB 2048)

# vexmund_fuzz(<fuzz_name> SOURCES ... LIBS ...)
# A libFuzzer target (LLVMFuzzerTestOneInput). In a fuzz build (clang) it is a real fuzzer,
# run by `make fuzz`. In every other build it is linked with a small driver that replays the
# seed corpus tests/corpus/<fuzz_name>/ and a bounded number of mutated inputs, as a CTest test.
function(vexmund_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  set(corpus ${PROJECT_SOURCE_DIR}/tests/corpus/${name})
  if(VEXMUND_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/FuzzSmokeDriver.cpp)
    add_test(NAME ${name}_smoke COMMAND ${name} --runs 20000 --timeout ${VEXMUND_FUZZ_TIMEOUT}
             --rss-limit-mb ${VEXMUND_FUZZ_RSS_LIMIT_MB} ${corpus})
    set_tests_properties(${name}_smoke PROPERTIES ENVIRONMENT "${VEXMUND_TEST_ENV}" TIMEOUT 300)
    set_tests_properties(${name}_smoke PROPERTIES LABELS fuzz)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  add_dependencies(fuzzers ${name})
endfunction()

# vexmund_bench(<bench_name> SOURCES ... LIBS ...)
# A benchmark program, built only by `make bench` (target `benchmarks`).
function(vexmund_bench name)
  if(VEXMUND_FUZZ)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${B_LIBS} vx_bench_report)
  if(TARGET benchmark::benchmark)
    target_link_libraries(${name} PRIVATE benchmark::benchmark)
  endif()
  target_compile_definitions(${name} PRIVATE
      VEXMUND_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VEXMUND_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_dependencies(benchmarks ${name})
endfunction()
