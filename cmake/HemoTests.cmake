include(GoogleTest)

# Tests need line numbers in a backtrace, not optimisation: the code they test is
# compiled with its own flags, and a test unit compiles in about four fifths of the
# time without it. (The test precompiled header is built with the same flags.)
function(hemo_test_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0 -g1> $<$<CONFIG:Release>:-O0>)
endfunction()

# A test program's files are compiled a few at a time in one unit: the precompiled
# header is loaded and the system's headers are read once per unit instead of once
# per file, which halves the tests' share of a clean build.
# Names a test file keeps to itself (its fixture, its constants) live in an anonymous
# namespace; GoogleTest's test classes derive from them outside it, which GCC reports
# only for files that are not the unit's own.
option(HEMO_UNITY_TESTS "Compile each test program's files a few at a time" ON)
function(hemo_unity target)
  if(HEMO_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

find_package(GTest REQUIRED)

# Qt Test puts each test folder's absolute build and source paths on every compile line
# (for QFINDTESTDATA, which no test uses): without them an object does not depend on
# where the clone lies, and clones share their objects through the compiler cache.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)

# hemo_add_test(name sources... LIBS libs... [DATABASE])
# DATABASE marks tests that touch the database: CI runs them again on PostgreSQL.
function(hemo_add_test name)
  cmake_parse_arguments(T "DATABASE" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE test_support ${T_LIBS} GTest::gtest GTest::gmock Qt6::Test hemo_warnings)
  hemo_use_pch(${name} test)
  hemo_test_flags(${name})
  hemo_unity(${name})
  set(labels unit)
  if(T_DATABASE)
    set(labels database)
  endif()
  # Tests are listed when ctest runs, not at build time: a build never starts a test program.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${labels})
endfunction()
