include(GoogleTest)

# Tests need line numbers in a backtrace, not optimisation: the code they test is
# compiled with its own flags, and a test unit compiles in about four fifths of the
# time without it. (The test precompiled header is built with the same flags.)
function(hemo_test_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0 ${HEMO_G}> $<$<CONFIG:Release>:-O0>)
endfunction()

find_package(GTest REQUIRED)

# Qt Test puts each test folder's absolute build and source paths on every compile line
# (for QFINDTESTDATA, which no test uses): without them an object does not depend on
# where the clone lies, and clones share their objects through the compiler cache.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)

# Every test has a time limit, so that one waiting for what never comes fails instead
# of holding the run: a test that touches the database, which CI runs again on
# PostgreSQL and which may start helper programs, is given more. A modal window left
# open fails sooner, by its title (tests/support/ModalWatchdog.h). A checked build
# (HEMO_SANITIZE) runs about three times slower and gets three times the time.
set(HEMO_TEST_TIMEOUT_unit 60)
set(HEMO_TEST_TIMEOUT_database 180)
set(HEMO_TEST_MODAL_SECONDS 20)
if(HEMO_SANITIZE)
  foreach(limit HEMO_TEST_TIMEOUT_unit HEMO_TEST_TIMEOUT_database HEMO_TEST_MODAL_SECONDS)
    math(EXPR ${limit} "${${limit}} * 3")
  endforeach()
endif()

# Each test program runs its tests in a few processes instead of one process per test: a
# test process's start (and a checked program's leak scan at exit) costs more than most
# tests, paid over a thousand times; in shards the whole suite takes half the processor
# time. Each process (a shard) runs about this many tests; 0 runs one process per test,
# which lists every test by name in ctest (-DHEMO_TEST_SHARD_SIZE=0 when working on a few
# tests; or run the test program itself with --gtest_filter=...). Every test still runs on
# its own time limit (HEMO_TEST_SECONDS, tests/support/main.cpp).
set(HEMO_TEST_SHARD_SIZE 16 CACHE STRING "Tests per test process (0: one process per test)")

# hemo_add_test(name sources... LIBS libs... [DATABASE] [SHARD_SIZE n])
# DATABASE marks tests that touch the database: CI runs them again on PostgreSQL.
# SHARD_SIZE gives a program whose every test is long a smaller shard than the default.
function(hemo_add_test name)
  cmake_parse_arguments(T "DATABASE" "SHARD_SIZE" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE test_main test_support ${T_LIBS} GTest::gtest GTest::gmock Qt6::Test hemo_warnings)
  hemo_use_pch(${name} test)
  hemo_test_flags(${name})
  hemo_unity(${name})
  set(labels unit)
  if(T_DATABASE)
    set(labels database)
  endif()
  set(limit ${HEMO_TEST_TIMEOUT_${labels}})
  set(shard_size ${HEMO_TEST_SHARD_SIZE})
  if(T_SHARD_SIZE AND HEMO_TEST_SHARD_SIZE GREATER 0)
    set(shard_size ${T_SHARD_SIZE})
  endif()
  if(shard_size GREATER 0)
    hemo_add_test_shards(${name} ${labels} ${limit} ${shard_size} ${T_UNPARSED_ARGUMENTS})
    return()
  endif()
  # Tests are listed when ctest runs, not at build time: a build never starts a test program.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${labels} TIMEOUT ${limit})
endfunction()

# The shards of a test program, named name/1of3 ...: as many as its sources' tests
# (counted from their TEST lines) call for at HEMO_TEST_SHARD_SIZE each. Google Test
# deals the tests out between them. A test past its limit ends its shard with its
# name; the shard's own limit stops one that hangs between tests.
function(hemo_add_test_shards name labels limit shard_size)
  set(tests 0)
  foreach(source ${ARGN})
    get_filename_component(source ${source} ABSOLUTE)
    if(source MATCHES "\\.cpp$")
      file(STRINGS ${source} lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
      list(LENGTH lines count)
      math(EXPR tests "${tests} + ${count}")
    endif()
  endforeach()
  math(EXPR shards "(${tests} + ${shard_size} - 1) / ${shard_size}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR shard_limit "${limit} * 4")
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    add_test(NAME ${name}/${number}of${shards} COMMAND ${name})
    set_tests_properties(${name}/${number}of${shards} PROPERTIES LABELS ${labels} TIMEOUT ${shard_limit}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};HEMO_TEST_SECONDS=${limit}")
  endforeach()
endfunction()

# The label and time limit of one more run of a program's tests: [DATABASE] as in hemo_add_test.
function(hemo_extra_run_label labels_var limit_var)
  cmake_parse_arguments(T "DATABASE" "" "" ${ARGN})
  set(labels unit)
  if(T_DATABASE)
    set(labels database)
  endif()
  set(${labels_var} ${labels} PARENT_SCOPE)
  set(${limit_var} ${HEMO_TEST_TIMEOUT_${labels}} PARENT_SCOPE)
endfunction()

# hemo_add_decimal_comma_test(program filter [DATABASE]): the program's tests that the
# filter names, run again on a workstation whose locale writes a decimal comma. The
# program stops when that locale is not installed (tests/support/main.cpp), so the run
# never passes without having tested anything.
function(hemo_add_decimal_comma_test program filter)
  hemo_extra_run_label(labels limit ${ARGN})
  math(EXPR whole "${limit} * 4")
  add_test(NAME ${program}/decimal-comma COMMAND ${program} --gtest_filter=${filter})
  set_tests_properties(${program}/decimal-comma PROPERTIES LABELS ${labels} TIMEOUT ${whole}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=de_DE.UTF-8;LC_ALL=de_DE.UTF-8;HEMO_TEST_DECIMAL_COMMA=1;HEMO_TEST_SECONDS=${limit}")
endfunction()

# hemo_add_real_display_test(program filter [DATABASE]): the program's tests that the
# filter names, run on an X display of their own (scripts/on-xvfb): what only a real
# window system does. Those tests skip themselves on the suite's off-screen runs and fail
# here (HEMO_TEST_REAL_DISPLAY) when the display or its tools are missing.
function(hemo_add_real_display_test program filter)
  hemo_extra_run_label(labels limit ${ARGN})
  math(EXPR whole "${limit} * 2")
  add_test(NAME ${program}/real-display COMMAND ${CMAKE_SOURCE_DIR}/scripts/on-xvfb $<TARGET_FILE:${program}>
    --gtest_filter=${filter})
  set_tests_properties(${program}/real-display PROPERTIES LABELS ${labels} TIMEOUT ${whole}
    ENVIRONMENT "HEMO_TEST_REAL_DISPLAY=1;HEMO_TEST_SECONDS=${limit}")
endfunction()

# hemo_add_wayland_desktop_test(program filter [DATABASE]): the same on a Wayland desktop of
# their own (scripts/on-wayland-desktop: a compositor with XWayland), where the program
# takes the road it takes on a ward's Wayland desktop by itself.
function(hemo_add_wayland_desktop_test program filter)
  hemo_extra_run_label(labels limit ${ARGN})
  math(EXPR whole "${limit} * 2")
  add_test(NAME ${program}/wayland-desktop COMMAND ${CMAKE_SOURCE_DIR}/scripts/on-wayland-desktop
    $<TARGET_FILE:${program}> --gtest_filter=${filter})
  set_tests_properties(${program}/wayland-desktop PROPERTIES LABELS ${labels} TIMEOUT ${whole}
    ENVIRONMENT "HEMO_TEST_REAL_DISPLAY=1;HEMO_TEST_SECONDS=${limit}")
endfunction()
