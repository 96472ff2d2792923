option(VORNA_BUILD_TESTS "Build the tests" ON)

if(VORNA_BUILD_TESTS)
  enable_testing()
  # GoogleTest is built from Debian's source package in both trees, so the cross build
  # gets a Windows build of it.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  include(GoogleTest)
endif()

# vorna_add_test(<name> SOURCES ... LIBS ...)
# Natively each GoogleTest case becomes a CTest test. Under Wine a process start costs
# far more, so a Windows test executable is one CTest test that runs all its cases;
# CMake runs it through CMAKE_CROSSCOMPILING_EMULATOR (the Wine wrapper).
# Either way GoogleTest writes its results to gtest-results/<CTest test name>.xml in the
# test's folder, from which scripts/test.sh counts test cases alike in both trees. The
# path is relative: GoogleTest built for Windows takes only a drive-letter path as absolute.
# A hang fails at the time limit: one case natively, a whole executable under Wine.
function(vorna_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main vorna_warnings)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME win.${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(win.${name} PROPERTIES TIMEOUT 300
                         ENVIRONMENT "GTEST_OUTPUT=xml:gtest-results/win.${name}.xml")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 XML_OUTPUT_DIR "${CMAKE_CURRENT_BINARY_DIR}/gtest-results"
                         PROPERTIES TIMEOUT 60)
  endif()
endfunction()

# vorna_add_e2e_test(<name> SCRIPT <file> [ARGS <argument>...] TIMEOUT <s> [WINE_TIMEOUT <s>]
#                    [RUNS_FILTER] [X_INPUT] [LOCKS <lock>...] [FIXTURES <fixture>...]
#                    [ENVIRONMENT <var=value>...])
# An end-to-end script (built on tests/e2e/harness.sh) as the test e2e.<name>, or
# win.e2e.<name> in the Windows tree, where it also gets the Wine wrapper (E2E_RUNNER),
# ui_driver.exe (UI_DRIVER) and the screenshots folder (E2E_SHOTS). What it shares with
# the tests that may run beside it:
#  - RUNS_FILTER: it runs VORNA.exe in the test prefix, where one may run per user (lock
#    vorna_instance; natively each test's filter has an instance lock of its own);
#  - X_INPUT: it types or clicks through the X server, whose one keyboard focus any window
#    of a test running beside it (a Wine desktop, a test's own top-level window) can
#    take: it runs alone (RUN_SERIAL);
#  - LOCKS: anything else (mail_registry: the mail client's keys of the test prefix;
#    program_files_dir: the prefix's ProgramFilesDir, which some set for a moment);
#  - FIXTURES: the CTest fixtures it needs (dnsmasq, ...).
function(vorna_add_e2e_test name)
  cmake_parse_arguments(E "RUNS_FILTER;X_INPUT" "SCRIPT;TIMEOUT;WINE_TIMEOUT" "ARGS;LOCKS;FIXTURES;ENVIRONMENT" ${ARGN})
  set(locks ${E_LOCKS})
  set(environment ${E_ENVIRONMENT})
  set(timeout ${E_TIMEOUT})
  if(CMAKE_CROSSCOMPILING)
    set(test win.e2e.${name})
    if(E_RUNS_FILTER)
      list(APPEND locks vorna_instance)
    endif()
    if(E_WINE_TIMEOUT)
      set(timeout ${E_WINE_TIMEOUT})
    endif()
    list(APPEND environment "E2E_RUNNER=${CMAKE_CROSSCOMPILING_EMULATOR}" "UI_DRIVER=$<TARGET_FILE:ui_driver>"
         "E2E_SHOTS=${CMAKE_BINARY_DIR}/tests/screenshots")
  else()
    set(test e2e.${name})
  endif()
  add_test(NAME ${test} COMMAND bash "${E_SCRIPT}" ${E_ARGS})
  set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${environment}")
  if(locks)
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK "${locks}")
  endif()
  if(E_X_INPUT)
    set_tests_properties(${test} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(E_FIXTURES)
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED "${E_FIXTURES}")
  endif()
endfunction()
