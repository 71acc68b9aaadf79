#include "platform/ui/ListChoice.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "platform/ui/Keys.h"

namespace {

// A list of civil statuses between two boxes, as a window holds it; keys go
// through the event loop to whatever holds the focus.
struct ListChoiceTest : ::testing::Test {
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    QComboBox* list = new QComboBox(&window);
    QLineEdit* after = new QLineEdit(&window);

    ListChoiceTest() {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{before, list, after}) layout->addWidget(w);
        ui::holdToList(list);
        list->addItems({"Child", "Single", "Married", "Widow", "Separated", "Divorced"});
        list->setCurrentIndex(-1);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QString held() const { return list->currentIndex() >= 0 ? list->itemText(list->currentIndex()) : QString(); }
    // Into the list with a click, its text selected, then the keys, then Tab (or Enter).
    void type(const char* keys, Qt::Key leave = Qt::Key_Tab) {
        QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
        list->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), keys);
        QTest::keyClick(QApplication::focusWidget(), leave);
    }
};

} // namespace

// What the list shows is the entry it holds: a beginning chooses the first entry
// it begins, whole text in any case chooses its entry, over a chosen one too.
TEST_F(ListChoiceTest, TypedTextChoosesTheEntryItBegins) {
    const struct { const char* typed; Qt::Key leave; const char* shows; } kCases[] = {
        {"M", Qt::Key_Tab, "Married"},         {"MARRIED", Qt::Key_Tab, "Married"}, {"s", Qt::Key_Tab, "Single"},
        {"sep", Qt::Key_Return, "Separated"}, {"widow", Qt::Key_Tab, "Widow"},
    };
    list->setCurrentIndex(1);   // "Single", as a load leaves it
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        type(c.typed, c.leave);
        EXPECT_EQ(list->currentText(), c.shows);
        EXPECT_EQ(held(), c.shows);
    }
}

// A key that no entry begins with is refused (the text stays) with a tip saying
// why, and so is a paste; emptied, the list holds nothing.
TEST_F(ListChoiceTest, TextNoEntryBeginsIsRefused) {
    ui::takeLastRefusal();
    type("MX");
    EXPECT_EQ(ui::takeLastRefusal(), "This box takes one of its entries; none begins \"MX\".");
    EXPECT_EQ(list->currentText(), "Married");
    EXPECT_EQ(held(), "Married");
    QApplication::clipboard()->setText("NOT A STATUS");
    QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
    list->lineEdit()->selectAll();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(list->currentText(), "Married");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(list->currentText(), "");
    EXPECT_EQ(held(), "");
}

// A value the program wrote that is no entry ("WIDOW/ER" from an older record)
// stays as written until the user edits it; cut short by the user it is emptied.
TEST_F(ListChoiceTest, AWrittenValueStaysUntilEdited) {
    list->setCurrentIndex(3);
    list->setEditText("WIDOW/ER");
    QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(list->currentText(), "WIDOW/ER");
    QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
    list->lineEdit()->end(false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(list->currentText(), "");
    EXPECT_EQ(held(), "");
}
