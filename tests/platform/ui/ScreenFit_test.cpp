#include "platform/ui/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/ui/FlowLayout.h"
#include "platform/ui/LinkKeys.h"
#include "platform/ui/Twips.h"
#include "support/ControlReach.h"
#include "support/Legibility.h"
#include "support/WidgetDriver.h"

namespace {

QSize roomOnScreen() {
    QWidget probe;
    return ui::roomOnScreen(&probe);
}

// A window of fixed design geometry, built as the program builds its windows: a box
// at the top left, a hidden one, and a box and a button at the far bottom right.
struct DesignedDialog : QDialog {
    explicit DesignedDialog(QSize design) {
        setObjectName("frmDesigned");
        setFixedSize(design);
        txtFirst = ui::make<QLineEdit>(this, "txtFirst");
        txtFirst->setGeometry(8, 8, 200, 20);
        txtHidden = ui::make<QLineEdit>(this, "txtHidden");
        txtHidden->setGeometry(8, 40, 200, 20);
        txtHidden->hide();
        txtLast = ui::make<QLineEdit>(this, "txtLast");
        txtLast->setGeometry(design.width() - 300, design.height() - 40, 200, 20);
        cmdSave = ui::make<QPushButton>(this, "cmdSave");
        cmdSave->setText("&Save");
        cmdSave->setGeometry(design.width() - 90, design.height() - 40, 80, 25);
        txtFirst->setFocus();
    }
    QLineEdit* txtFirst;
    QLineEdit* txtHidden;
    QLineEdit* txtLast;
    QPushButton* cmdSave;
};

bool showsIn(QScrollArea* scroller, QWidget* control) {
    const QRect r(control->mapTo(scroller->viewport(), QPoint(0, 0)), control->size());
    return scroller->viewport()->rect().contains(r);
}

} // namespace

TEST(ScreenFitTest, AWindowThatFitsKeepsItsDesign) {
    const QSize design = roomOnScreen() - QSize(100, 100);
    DesignedDialog d(design);
    d.show();
    EXPECT_EQ(d.size(), design);
    EXPECT_EQ(ui::screenScroller(&d), nullptr);
    EXPECT_EQ(d.cmdSave->parentWidget(), &d);
    EXPECT_TRUE(testsupport::unreachableControls(&d, "w").isEmpty());
}

TEST(ScreenFitTest, AWindowLargerThanItsScreenScrollsItsDesignInside) {
    const QSize room = roomOnScreen();
    const QSize design = room + QSize(200, 150);
    DesignedDialog d(design);
    d.show();
    d.activateWindow();
    QTRY_VERIFY(d.isActiveWindow());

    // The window takes the room; its controls keep the design's places on a page of the design's size.
    EXPECT_EQ(d.size(), room);
    QScrollArea* scroller = ui::screenScroller(&d);
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->widget()->size(), design);
    EXPECT_EQ(d.cmdSave->geometry(), QRect(design.width() - 90, design.height() - 40, 80, 25));
    EXPECT_EQ(d.cmdSave->window(), &d);
    EXPECT_TRUE(d.txtHidden->isHidden());
    EXPECT_TRUE(d.cmdSave->isVisible());
    EXPECT_TRUE(testsupport::unreachableControls(&d, "w").isEmpty())
        << testsupport::unreachableControls(&d, "w").join('\n').toStdString();

    // The window opens on the box it chose; Tab goes on in the design's order, and the
    // box it reaches is scrolled into view, as is one the program gives the focus.
    QTRY_COMPARE(QApplication::focusWidget(), d.txtFirst);
    EXPECT_FALSE(showsIn(scroller, d.txtLast));
    testsupport::pressKey(d.txtFirst, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), d.txtLast);
    EXPECT_TRUE(showsIn(scroller, d.txtLast));
    d.txtFirst->setFocus();
    QTRY_VERIFY(showsIn(scroller, d.txtFirst));
    EXPECT_FALSE(showsIn(scroller, d.cmdSave));

    // A control the window makes once it shows joins the others on the page.
    auto* late = ui::make<QPushButton>(&d, "cmdLate");
    late->setText("Late");
    late->setGeometry(design.width() - 90, 8, 80, 25);
    late->show();
    QTRY_COMPARE(late->parentWidget(), scroller->widget());
    EXPECT_EQ(late->geometry(), QRect(design.width() - 90, 8, 80, 25));
    EXPECT_TRUE(late->isVisible());
}

// A window that grows a part of itself sets a new fixed size: the page follows it.
TEST(ScreenFitTest, AScrolledWindowFollowsANewDesignSize) {
    const QSize room = roomOnScreen();
    DesignedDialog d(room + QSize(0, 100));
    d.show();
    ASSERT_NE(ui::screenScroller(&d), nullptr);

    const QSize shorter = room - QSize(50, 50);
    d.setFixedSize(shorter);
    EXPECT_EQ(d.size(), shorter);
    EXPECT_EQ(ui::screenScroller(&d)->widget()->size(), shorter);

    const QSize taller(room.width() - 50, room.height() + 300);
    d.setFixedSize(taller);
    EXPECT_EQ(ui::screenScroller(&d)->widget()->size(), taller);
    EXPECT_LE(d.height(), room.height());
    auto* below = ui::make<QPushButton>(ui::screenScroller(&d)->widget(), "cmdBelow");
    below->setText("Below");
    below->setGeometry(8, taller.height() - 30, 80, 25);
    below->show();
    EXPECT_TRUE(testsupport::unreachableControls(&d, "w").isEmpty())
        << testsupport::unreachableControls(&d, "w").join('\n').toStdString();
}

// The desktop gives a scrolled window a pixel less than its size (at 150 % text a window of
// 774 pixels is drawn on 1161 of the screen's, which read back make 773): that is no new design,
// and the page keeps the design's size, the buttons at its foot in reach.
TEST(ScreenFitTest, AScrolledWindowTheDesktopResizesKeepsItsDesign) {
    const QSize room = roomOnScreen();
    const QSize design = room + QSize(0, 100);
    DesignedDialog d(design);
    d.show();
    ASSERT_NE(ui::screenScroller(&d), nullptr);
    const QSize fitted = d.size();

    for (const QSize& given : {fitted - QSize(1, 0), fitted - QSize(1, 1), fitted}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(given.width()).arg(given.height()).toStdString());
        d.windowHandle()->resize(given);
        QTRY_COMPARE(d.size(), given);
        EXPECT_EQ(ui::screenScroller(&d)->widget()->size(), design);
        EXPECT_TRUE(testsupport::unreachableControls(&d, "w").isEmpty())
            << testsupport::unreachableControls(&d, "w").join('\n').toStdString();
    }
}

// A window that grows past its screen while the caret is in one of its boxes goes onto its
// page without a box seeing the caret come or go: a window checks a box as it is left.
TEST(ScreenFitTest, GoingOntoThePageMovesNoCaret) {
    const QSize room = roomOnScreen();
    DesignedDialog d(QSize(400, 300));
    d.show();
    d.activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), d.txtFirst);
    struct FocusCount : QObject {
        int seen = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) ++seen;
            return false;
        }
    } count;
    for (QLineEdit* box : {d.txtFirst, d.txtLast}) box->installEventFilter(&count);
    d.setFixedSize(room + QSize(200, 150));
    ASSERT_NE(ui::screenScroller(&d), nullptr);
    EXPECT_EQ(count.seen, 0);
    EXPECT_EQ(QApplication::focusWidget(), d.txtFirst);
}

TEST(ScreenFitTest, ALaidOutWindowGivesUpRoomDownToItsLayout) {
    const QSize room = roomOnScreen();
    QDialog d;
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(new QLineEdit);
    d.resize(room + QSize(300, 200));
    d.show();
    EXPECT_EQ(d.size(), room);
    EXPECT_EQ(ui::screenScroller(&d), nullptr);
}

// The main window's area of child windows scrolls a maximised child window it cannot hold.
TEST(ScreenFitTest, AnAreaOfChildWindowsScrollsOneItCannotHold) {
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.showMaximized();
    QWidget* list = new QWidget;
    list->setMinimumSize(main.size() + QSize(200, 200));
    auto* far = ui::make<QLineEdit>(list, "txtFar");
    far->setGeometry(main.width() + 100, main.height() + 150, 80, 20);
    QMdiSubWindow* sub = area->addSubWindow(list);
    sub->showMaximized();
    QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
    EXPECT_TRUE(testsupport::unreachableControls(&main, "main").isEmpty())
        << testsupport::unreachableControls(&main, "main").join('\n').toStdString();

    far->setFocus();
    QTRY_VERIFY(area->viewport()->rect().contains(QRect(far->mapTo(area->viewport(), QPoint(0, 0)), far->size())));
}

// A link below the fold of a child window, scrolled into view and pressed: the press
// gives the caret to the child window, which hands it to the box it last held at its
// top; the view stays where the nurse scrolled it, so the release lands on the link.
// Tab reaches the link too, and brings it into view.
TEST(ScreenFitTest, ALinkScrolledIntoViewInAChildWindowTakesItsClickAndTab) {
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.showMaximized();
    QWidget* list = new QWidget;
    list->setMinimumSize(main.size() + QSize(0, 400));
    auto* search = ui::make<QLineEdit>(list, "txtSearch");
    search->setGeometry(10, 10, 120, 20);
    auto* link = ui::make<QLabel>(list, "lblDischarge");
    link->setText("( Discharge Patient )");
    link->setGeometry(10, main.height() + 300, 160, 20);
    link->setCursor(Qt::PointingHandCursor);
    int clicks = 0;
    struct Click : QObject {
        int& n;
        explicit Click(int& count) : n(count) {}
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::MouseButtonRelease &&
                static_cast<QWidget*>(o)->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint()))
                ++n;
            return false;
        }
    } click(clicks);
    link->installEventFilter(&click);
    ui::takeKeysAsALink(link);
    QMdiSubWindow* sub = area->addSubWindow(list);
    sub->showMaximized();
    QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
    search->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), search);

    EXPECT_TRUE(testsupport::unclickableControls(&main, "main").isEmpty())
        << testsupport::unclickableControls(&main, "main").join('\n').toStdString();
    EXPECT_TRUE(testsupport::untabbableControls(&main, "main").isEmpty())
        << testsupport::untabbableControls(&main, "main").join('\n').toStdString();

    // The click itself, as a nurse makes it, and the keys.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    const QPoint at = link->mapTo(&main, link->rect().center());
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(clicks, 1);
    area->verticalScrollBar()->setValue(0);
    link->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(area->viewport()->rect().contains(QRect(link->mapTo(area->viewport(), QPoint(0, 0)), link->size())));
    QTest::keyClick(main.windowHandle(), Qt::Key_Return);
    QTest::keyClick(main.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(clicks, 3);
}

TEST(FlowLayoutTest, KeepsOneRowWhereItFitsAndWrapsWhereNot) {
    QWidget strip;
    auto* flow = new ui::FlowLayout(&strip);
    flow->setContentsMargins(4, 4, 4, 4);
    flow->setSpacing(6);
    std::vector<QPushButton*> buttons;
    for (const char* caption : {"&Register", "&Patient List", "Post &Charge"}) {
        auto* b = new QPushButton(QString::fromLatin1(caption));
        b->setFixedSize(100, 40);
        flow->addWidget(b);
        buttons.push_back(b);
    }
    auto* panel = new QWidget;
    panel->setFixedSize(300, 30);
    flow->addWidget(panel);

    EXPECT_EQ(strip.minimumSizeHint().width(), 300 + 8);   // the widest item, never the whole row
    EXPECT_EQ(flow->sizeHint().width(), 3 * 100 + 300 + 3 * 6 + 8);

    const struct {
        int width;
        bool panelUnder;
        bool buttonsOnOneRow;
    } kWidths[] = {{700, false, true}, {626, false, true}, {625, true, true}, {320, true, true}, {308, true, false}};
    for (const auto& c : kWidths) {
        SCOPED_TRACE(c.width);
        strip.resize(c.width, flow->heightForWidth(c.width));
        flow->setGeometry(strip.rect());
        const QRect last = buttons.back()->geometry();
        EXPECT_EQ(panel->y() > last.bottom(), c.panelUnder);
        EXPECT_LE(panel->geometry().right(), c.width - 4);
        EXPECT_LE(panel->geometry().bottom(), flow->heightForWidth(c.width) - 4 - 1);
        // Items of one row share its middle.
        EXPECT_EQ(buttons.front()->geometry().center().y() == last.center().y(), c.buttonsOnOneRow);
    }
}
