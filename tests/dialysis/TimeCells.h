#pragma once
// The sheets' TIME cells, typed as a nurse types: each key goes to whatever has the
// focus at that moment.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/ui/FlexGrid.h"
#include "platform/ui/Keys.h"

namespace dialysistest {

inline void typeKeys(QWidget* window, const QString& keys) {
    for (const QChar ch : keys) QTest::keyClick(window->focusWidget(), ch.toLatin1());
}

// Row 1's TIME cell takes only what a time can be, on either clock: a key or a paste that
// no time could hold is refused with a tip naming the cell, on the grid and in its box,
// and the cell keeps what it had; the reading beside it takes `beside`. A time typed
// whole is kept in the one form of every reading; Enter over a part of one is refused
// by name and the caret stays for the rest of it.
inline void expectTimeCellTakesOnlyTimes(QWidget* window, ui::FlexGrid* grid, QLineEdit* cell, const QString& beside) {
    const QString refusal = QStringLiteral("TIME must be a time written hh:mm AM/PM, such as 02:05 PM.");
    grid->setRow(1);
    grid->setCol(0);
    grid->setFocus();
    ui::takeLastRefusal();
    typeKeys(window, QStringLiteral("C21004"));   // the C on the grid, the 4 past the minutes
    EXPECT_EQ(cell->text(), "2100");
    EXPECT_EQ(ui::takeLastRefusal(), refusal);
    QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
    typeKeys(window, QStringLiteral("7:45 pm"));
    EXPECT_EQ(cell->text(), "7:45 pm");
    EXPECT_EQ(ui::takeLastRefusal(), "");
    QApplication::clipboard()->setText(QStringLiteral("10:3O"));
    QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cell->text(), "7:45 pm");
    EXPECT_EQ(ui::takeLastRefusal(), refusal);
    QTest::keyClick(cell, Qt::Key_Tab);
    EXPECT_EQ(grid->TextMatrix(1, 0), "07:45 PM");
    typeKeys(window, beside);
    EXPECT_EQ(grid->TextMatrix(1, 1), beside);
    EXPECT_EQ(ui::takeLastRefusal(), "");

    grid->setRow(2);
    grid->setCol(0);
    grid->setFocus();
    typeKeys(window, QStringLiteral("02"));
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(ui::takeLastRefusal(),
              "TIME must be a time written hh:mm AM/PM, such as 02:05 PM; \"02\" is not one.");
    EXPECT_EQ(grid->Col(), 0) << "the caret stays for the rest of the time";
    typeKeys(window, QStringLiteral("05p"));
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->TextMatrix(2, 0), "02:05 PM");
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(ui::takeLastRefusal(), "");
}

} // namespace dialysistest
