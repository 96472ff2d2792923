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
