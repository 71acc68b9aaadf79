#include "support/PasteRoads.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

#include "support/WidgetDriver.h"

namespace testsupport {

QString roadName(Road road) {
    switch (road) {
    case Road::Typed: return QStringLiteral("typed");
    case Road::CtrlV: return QStringLiteral("Ctrl+V");
    case Road::ShiftInsert: return QStringLiteral("Shift+Insert");
    case Road::Menu: return QStringLiteral("the menu's Paste");
    case Road::MiddleClick: return QStringLiteral("a middle click");
    case Road::Drop: return QStringLiteral("a drop");
    case Road::InputMethod: return QStringLiteral("an input method");
    }
    return {};
}

namespace {

// Where the mouse acts on a box: its line (a picker's), or a text box's page.
QWidget* lineOf(QWidget* box) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(box)) return area->viewport();
    return box->findChild<QLineEdit*>();
}

} // namespace

std::vector<Road> pasteRoads(QWidget* box) {
    std::vector<Road> roads{Road::CtrlV, Road::ShiftInsert, Road::Menu};
    // (A picker takes no drop at all.)
    if (!box || box->acceptDrops() || (lineOf(box) && lineOf(box)->acceptDrops())) roads.push_back(Road::Drop);
    if (QApplication::clipboard()->supportsSelection()) roads.push_back(Road::MiddleClick);
    roads.push_back(Road::InputMethod);
    return roads;
}

namespace {

// The context menu's Paste, chosen as a person chooses it once the menu is up.
void pasteFromMenu(QWidget* box) {
    QWidget* line = lineOf(box);
    bool chosen = false;
    auto choose = [&chosen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || chosen) return;
        chosen = true;
        for (QAction* action : menu->actions())
            if (action->text().section(u'\t', 0, 0).remove(u'&') == QLatin1String("Paste")) action->trigger();
        menu->close();
    };
    // A picker's menu runs its own loop; a line box's is shown and left to the caller's.
    QTimer::singleShot(0, box, choose);
    const QPoint at = line->rect().center();
    QPointer<QWidget> focus = QApplication::focusWidget();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, line->mapToGlobal(at));
    QApplication::sendEvent(line, &event);
    if (!chosen) choose();
    QCoreApplication::processEvents();
    // The menu closed, the platform gives its window and box the focus back (the
    // offscreen one does not by itself).
    if (focus && QApplication::focusWidget() != focus) {
        focus->activateWindow();
        focus->setFocus(Qt::PopupFocusReason);
        QCoreApplication::processEvents();
    }
}

} // namespace

namespace {

// The tip that shows words beside a box.
QLabel* tip() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label")) return qobject_cast<QLabel*>(w);
    return nullptr;
}

} // namespace

QString toldBeside() {
    QLabel* label = tip();
    return label && label->isVisible() ? label->text() : QString();
}

void give(QWidget* box, Road road, const QString& text) {
    if (QLabel* label = tip()) label->hide();
    QClipboard* clipboard = QApplication::clipboard();
    switch (road) {
    case Road::Typed: QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : box, text); break;
    case Road::CtrlV:
        clipboard->setText(text);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_V, Qt::ControlModifier);
        break;
    case Road::ShiftInsert:
        clipboard->setText(text);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Road::Menu:
        clipboard->setText(text);
        pasteFromMenu(box);
        break;
    case Road::MiddleClick: {
        clipboard->setText(text, QClipboard::Selection);
        QWidget* line = lineOf(box);
        QTest::mouseClick(line, Qt::MiddleButton, {}, line->rect().center());
        break;
    }
    case Road::Drop: {
        QWidget* line = lineOf(box);
        QMimeData data;
        data.setText(text);
        // Dropped at the start of the box, where a masked box's value begins.
        const QPointF at(2, line->height() / 2);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(line, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(line, &drop);
        break;
    }
    case Road::InputMethod: {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : box, &commit);
        break;
    }
    }
    QCoreApplication::processEvents();
}

} // namespace testsupport
