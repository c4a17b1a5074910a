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
#
#   nw_check_qt_stays_in_screens([FOLDERS <folders>...] [SCREENS <folders>...])
#       Stops the configure step when a target of the named folders (default:
#       the platform layers, the engines and the content catalogue), or of
#       their subfolders, links Qt directly or through any target it links.
#       SCREENS names subfolders that are screens (default: content/views).
#       nw_finish() runs it.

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

# Every target defined in `dir` and its subfolders, but for the folders
# `skip` lists (absolute paths), into `out`.
function(_nw_targets_below dir skip out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    if(sub IN_LIST skip)
      continue()
    endif()
    _nw_targets_below(${sub} "${skip}" below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The first Qt library `target` links, directly or through the targets it
# links, into `out` (empty when none); the chain that leads there into `via`.
function(_nw_qt_link_of target out via)
  set(queue ${target})
  set(seen ${target})
  set(parent_of_${target} "")
  while(queue)
    list(POP_FRONT queue t)
    set(items)
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(v ${t} ${prop})
      if(v)
        list(APPEND items ${v})
      endif()
    endforeach()
    foreach(item IN LISTS items)
      # Generator expressions and link flags wrap names: look at every word.
      string(REGEX MATCHALL "[A-Za-z0-9_.+/-]+(::[A-Za-z0-9_.+-]+)?" words "${item}")
      foreach(w IN LISTS words)
        if(w MATCHES "^Qt[0-9]*::" OR w MATCHES "(^|/)libQt[0-9]")
          set(chain ${t})
          set(up ${t})
          while(NOT "${parent_of_${up}}" STREQUAL "")
            set(up ${parent_of_${up}})
            list(PREPEND chain ${up})
          endwhile()
          string(JOIN " -> " chain ${chain})
          set(${out} ${w} PARENT_SCOPE)
          set(${via} "${chain}" PARENT_SCOPE)
          return()
        endif()
        if(TARGET ${w} AND NOT w IN_LIST seen)
          list(APPEND seen ${w})
          list(APPEND queue ${w})
          set(parent_of_${w} ${t})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} "" PARENT_SCOPE)
  set(${via} "" PARENT_SCOPE)
endfunction()

# Qt belongs to the screens: an engine that links it (even through a helper
# target) would tie the tools and the framework to a GUI library.
function(nw_check_qt_stays_in_screens)
  cmake_parse_arguments(A "" "" "FOLDERS;SCREENS" ${ARGN})
  if(NOT A_FOLDERS)
    set(A_FOLDERS platform model sequencer sources_softsynth Arrangio midi instrument analysis uEffect content)
  endif()
  if(NOT A_SCREENS)
    set(A_SCREENS content/views)
  endif()
  set(skip)
  foreach(screen IN LISTS A_SCREENS)
    list(APPEND skip ${CMAKE_SOURCE_DIR}/${screen})
  endforeach()
  set(offenders)
  foreach(folder IN LISTS A_FOLDERS)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
      continue()
    endif()
    _nw_targets_below(${CMAKE_SOURCE_DIR}/${folder} "${skip}" targets)
    foreach(t IN LISTS targets)
      _nw_qt_link_of(${t} qt chain)
      if(qt)
        list(APPEND offenders "${folder}/: ${chain} links ${qt}")
      endif()
    endforeach()
  endforeach()
  if(offenders)
    string(JOIN "\n  " lines ${offenders})
    message(FATAL_ERROR "Only screen targets may link Qt; these do:\n  ${lines}")
  endif()
endfunction()

# Called once at the end of the top-level CMakeLists.
function(nw_finish)
  nw_check_qt_stays_in_screens()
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
