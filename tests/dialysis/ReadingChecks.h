#pragma once
// The sheets' clinical readings, typed as a nurse types them in their boxes and
// grid cells: each key goes to whatever has the focus at that moment.
#include <QAbstractButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <span>

#include <gtest/gtest.h>

#include "platform/ui/FlexGrid.h"
#include "platform/ui/Keys.h"
#include "support/ModalAnswers.h"
#include "support/WidgetDriver.h"
#include "TimeCells.h"

namespace dialysistest {

/// A reading the save refuses, typed in a box or a grid's cell, the key that would
/// leave it, the save's words for it, and a reading it takes.
struct ReadingCase {
    const char* control;   ///< a box, or a grid
    int row, col;          ///< the cell, in a grid
    const char* bad;
    Qt::Key key;           ///< Enter, Tab, Backtab (Shift+Tab) or an arrow
    const char* message;
    const char* good;
};

// The tab that holds the control comes to the front.
inline void bringIntoView(QWidget* window, QWidget* control) {
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(control)) tabs->setCurrentIndex(i);
}

// The caret in the case's box, all of it selected, or on its cell.
inline void caretTo(QWidget* window, const ReadingCase& c) {
    QWidget* control = testsupport::find<QWidget>(window, QLatin1String(c.control));
    bringIntoView(window, control);
    if (auto* grid = qobject_cast<ui::FlexGrid*>(control)) {
        grid->setRow(c.row);
        grid->setCol(c.col);
        grid->setFocus();
        return;
    }
    QTest::mouseClick(control, Qt::LeftButton);
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
}

// What the case's box or cell holds (a cell's open editor writes through to it).
inline QString heldText(QWidget* window, const ReadingCase& c) {
    QWidget* control = testsupport::find<QWidget>(window, QLatin1String(c.control));
    if (auto* grid = qobject_cast<ui::FlexGrid*>(control)) return grid->TextMatrix(c.row, c.col);
    return static_cast<QLineEdit*>(control)->text();
}

inline void pressLeaving(QWidget* window, Qt::Key key) {
    QTest::keyClick(window->focusWidget(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
}

/// Each bad reading, typed and left by its key, is refused where it was typed with
/// the save's own words before any window is asked for: the caret stays on it, the
/// reading selected, so that the good one typed next replaces it and leaves.
inline void expectRefusedAsLeft(QWidget* window, std::span<const ReadingCase> cases) {
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 (%2, %3): \"%4\"").arg(QLatin1String(c.control)).arg(c.row).arg(c.col)
                         .arg(QLatin1String(c.bad)).toStdString());
        caretTo(window, c);
        ui::takeLastRefusal();
        typeKeys(window, QLatin1String(c.bad));
        pressLeaving(window, c.key);
        EXPECT_EQ(ui::takeLastRefusal(), QLatin1String(c.message));
        QWidget* control = testsupport::find<QWidget>(window, QLatin1String(c.control));
        if (auto* grid = qobject_cast<ui::FlexGrid*>(control)) {
            EXPECT_EQ(grid->Row(), c.row);
            EXPECT_EQ(grid->Col(), c.col) << "the caret stays on the refused cell";
        } else {
            EXPECT_EQ(window->focusWidget(), control) << "the caret stays in the refused box";
        }
        auto* line = qobject_cast<QLineEdit*>(window->focusWidget());
        ASSERT_TRUE(line);
        EXPECT_EQ(line->selectedText(), QLatin1String(c.bad)) << "what is typed next replaces it";
        EXPECT_EQ(heldText(window, c), QLatin1String(c.bad));
        typeKeys(window, QLatin1String(c.good));
        pressLeaving(window, c.key);
        EXPECT_EQ(ui::takeLastRefusal(), "");
        EXPECT_EQ(heldText(window, c), QLatin1String(c.good));
    }
}

/// A bad reading left by a click on `elsewhere` is told at its box or cell, the caret
/// going where the click was, and kept as typed: `save` refuses it in its own message
/// box and brings the caret back to it.
inline void expectKeptForTheSave(QWidget* window, const ReadingCase& c, QWidget* elsewhere, QAbstractButton* save) {
    caretTo(window, c);
    ui::takeLastRefusal();
    typeKeys(window, QLatin1String(c.bad));
    QTest::mouseClick(elsewhere, Qt::LeftButton);
    EXPECT_EQ(ui::takeLastRefusal(), QLatin1String(c.message));
    EXPECT_EQ(window->focusWidget(), elsewhere) << "a click goes where it was made";
    EXPECT_EQ(heldText(window, c), QLatin1String(c.bad));
    {
        testsupport::ClickWhenShown refused{QLatin1String(c.message), "OK"};
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_TRUE(refused.done());
    }
    EXPECT_TRUE(window->isVisible());
    QWidget* control = testsupport::find<QWidget>(window, QLatin1String(c.control));
    EXPECT_TRUE(window->focusWidget() == control || control->isAncestorOf(window->focusWidget()));
    EXPECT_EQ(heldText(window, c), QLatin1String(c.bad));
}

} // namespace dialysistest
