# Precompiled headers. Nearly every file includes Qt's headers, and every test
# GoogleTest's and Qt Test's: parsing them once per build instead of once per
# file keeps a clean build short as windows and tests are added.
#
# Each header set is compiled once, in a small target of its own, and every
# other target reuses it. GCC takes a precompiled header only when the file
# defines at least the macros that the header was compiled with, so each
# donor carries the compile definitions common to all the targets that reuse it
# (Qt Core's for the code; those of Qt's modules that every test links for the tests).

option(HEMO_PCH "Precompile the Qt and test headers" ON)

set(HEMO_PCH_CODE_HEADERS
  <algorithm> <functional> <memory> <optional> <stdexcept> <vector>
  <QApplication> <QCoreApplication> <QDate> <QDateTime> <QDialog> <QDir> <QFile> <QFileInfo>
  <QGroupBox> <QHash> <QKeyEvent> <QLabel> <QLineEdit> <QList> <QPointer> <QPushButton>
  <QRegularExpression> <QString> <QStringList> <QTimer> <QVariant> <QWidget>)
# Every test file sees the test support's printers, so that a failed expectation
# shows a text as text and each value prints one way across a test program.
set(HEMO_TEST_PRINTERS ${CMAKE_SOURCE_DIR}/tests/support/Printers.h)
set(HEMO_PCH_TEST_HEADERS ${HEMO_PCH_CODE_HEADERS}
  <QTemporaryDir> <gtest/gtest.h> <gmock/gmock.h> ${HEMO_TEST_PRINTERS})
# Qt Test's header stays out: it reads a macro that Qt sets per test folder.

if(HEMO_PCH)
  set(anchor ${CMAKE_BINARY_DIR}/hemo_pch_anchor.cpp)
  if(NOT EXISTS ${anchor})
    file(WRITE ${anchor} "// Only here so that the precompiled headers have a target to be built in.\n")
  endif()

  add_library(hemo_pch_code STATIC ${anchor})
  target_link_libraries(hemo_pch_code PRIVATE Qt6::Core hemo_warnings)
  foreach(module Gui Widgets)
    target_include_directories(hemo_pch_code SYSTEM PRIVATE
      $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_precompile_headers(hemo_pch_code PRIVATE ${HEMO_PCH_CODE_HEADERS})
  set_target_properties(hemo_pch_code PROPERTIES HEMO_PCH_KIND code)

  if(HEMO_BUILD_TESTS)
    find_package(GTest REQUIRED)
    add_library(hemo_pch_test STATIC ${anchor})
    target_link_libraries(hemo_pch_test PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql
      GTest::gtest GTest::gmock hemo_warnings)
    target_compile_definitions(hemo_pch_test PRIVATE QT_TESTLIB_LIB)
    target_precompile_headers(hemo_pch_test PRIVATE ${HEMO_PCH_TEST_HEADERS})
    hemo_test_flags(hemo_pch_test)
    set_target_properties(hemo_pch_test PROPERTIES HEMO_PCH_KIND test)
  endif()

  # ccache caches files built with a precompiled header when it sees through it.
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    target_compile_options(hemo_warnings INTERFACE -fpch-preprocess)
  endif()
endif()

# hemo_use_pch(target code|test)
function(hemo_use_pch target kind)
  # Which code it is, for the checked build (cmake/HemoSanitize.cmake).
  set_target_properties(${target} PROPERTIES HEMO_PCH_KIND ${kind})
  if(HEMO_PCH)
    target_precompile_headers(${target} REUSE_FROM hemo_pch_${kind})
  elseif(kind STREQUAL "test")
    target_compile_options(${target} PRIVATE -include ${HEMO_TEST_PRINTERS})
  endif()
endfunction()
