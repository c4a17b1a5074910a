# Build conventions shared by every folder.
#
#   nw_library(<target> [DEPS <public libs>...] [PRIVATE_DEPS <libs>...])
#       One static library from the *.cpp / *.c files of the current folder
#       (not its subfolders). A folder with headers only gives an INTERFACE
#       target. Headers are included from the repository root:
#       #include "platform/dispatch/Dispatch.h".
#
#   nw_tests(<target> [LIBS <libs>...] [DEFINES <defs>...])
#       tests/*_test.cpp become <target>_tests; tests/*_concurrency_test.cpp
#       become <target>_concurrency_tests, labelled "concurrency" (these also
#       run under ThreadSanitizer in CI). Each test runs in its own process.
#
#   nw_benchmark(<name> SOURCES <files>... [LIBS <libs>...])
#       A Google Benchmark program bench_<name>; the run-benchmarks target
#       runs each once briefly.

set(NW_PYTHON3 /usr/bin/python3)

function(nw_library target)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS;EXTRA_SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(APPEND srcs ${A_EXTRA_SOURCES})
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${NW_SOURCE_ROOT})
    target_link_libraries(${target} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${NW_SOURCE_ROOT})
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
endfunction()

function(_nw_test_executable exe sources label)
  cmake_parse_arguments(A "" "" "LIBS;DEFINES" ${ARGN})
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${A_LIBS} nw_platform_testing GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${exe} PRIVATE NW_PYTHON3="${NW_PYTHON3}"
      NW_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests" ${A_DEFINES})
  gtest_discover_tests(${exe}
      DISCOVERY_TIMEOUT 120
      PROPERTIES LABELS ${label} TIMEOUT 600
                 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;NOTEWEAVE_RESOURCES=${NW_RESOURCE_DIR}")
endfunction()

function(nw_tests target)
  cmake_parse_arguments(A "" "" "LIBS;DEFINES" ${ARGN})
  file(GLOB unit CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  list(FILTER unit EXCLUDE REGEX "_concurrency_test\\.cpp$")
  file(GLOB conc CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_concurrency_test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  if(unit)
    _nw_test_executable(${target}_tests "${unit};${support}" unit LIBS ${target} ${A_LIBS} DEFINES ${A_DEFINES})
  endif()
  if(conc)
    _nw_test_executable(${target}_concurrency_tests "${conc};${support}" concurrency
        LIBS ${target} ${A_LIBS} DEFINES ${A_DEFINES})
    set_property(GLOBAL APPEND PROPERTY NW_CONCURRENCY_TESTS ${target}_concurrency_tests)
  endif()
endfunction()

function(nw_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${A_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${A_LIBS} benchmark::benchmark Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY NW_BENCHMARKS bench_${name})
endfunction()

# Called once at the end of the top-level CMakeLists.
function(nw_finish)
  get_property(conc GLOBAL PROPERTY NW_CONCURRENCY_TESTS)
  add_custom_target(concurrency-tests)
  if(conc)
    add_dependencies(concurrency-tests ${conc})
  endif()
  get_property(benches GLOBAL PROPERTY NW_BENCHMARKS)
  set(cmds)
  foreach(b IN LISTS benches)
    list(APPEND cmds COMMAND $<TARGET_FILE:${b}> --benchmark_min_time=0.01)
  endforeach()
  if(NOT cmds)
    set(cmds COMMAND ${CMAKE_COMMAND} -E echo "no benchmarks")
  endif()
  add_custom_target(run-benchmarks ${cmds} USES_TERMINAL)
  if(benches)
    add_dependencies(run-benchmarks ${benches})
  endif()
endfunction()
