/*
 * Exercises the widget-driving helpers on a small dialog built with twip measurements. One test
 * looks controls up by name and compares the exact message of each failed lookup; the other types,
 * clicks and presses keys, first inside a running modal dialog and then directly on the same
 * dialog's box once it has closed.
 */
#include "support/WidgetDriver.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/ui/Twips.h"

using namespace testsupport;

namespace {

// A small dialog as the windows build theirs: named controls, OK accepts.
struct NameDialog : QDialog {
    NameDialog() {
        setObjectName("frmName");
        txtName = ui::make<QLineEdit>(this, "txtName", 120, 120, 3000, 300);
        cmdOK = ui::make<QPushButton>(this, "cmdOK", 120, 600, 1200, 400);
        ui::make<QComboBox>(this, "cmbType");
        connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    }
    QLineEdit* txtName;
    QPushButton* cmdOK;
};

} // namespace

TEST(WidgetDriverTest, FindsControlsByNameAndSaysWhyNot) {
    NameDialog d;
    EXPECT_EQ(find<QLineEdit>(&d, "txtName"), d.txtName);
    // At 15 twips to the pixel, 120 gives 8, 3000 gives 200 and 300 gives 20.
    EXPECT_EQ(d.txtName->geometry(), QRect(8, 8, 200, 20));   // made in twips

    const struct {
        const char* why;
        std::function<void()> look;
        const char* message;
    } kMisses[] = {
        {"missing", [&] { find<QLineEdit>(&d, "txtAge"); }, "no control named \"txtAge\" in QDialog frmName"},
        {"other kind", [&] { find<QLineEdit>(&d, "cmbType"); }, "\"cmbType\" in QDialog frmName is a QComboBox, not a QLineEdit"},
        {"twice", [&] { ui::make<QLineEdit>(&d, "txtName"); find<QLineEdit>(&d, "txtName"); }, "2 controls named \"txtName\" in QDialog frmName"},
    };
    // The cases share one dialog and run in order. "twice" adds a second txtName to it, so it has
    // to stay last.
    for (const auto& m : kMisses) {
        SCOPED_TRACE(m.why);
        try {
            m.look();
            ADD_FAILURE() << "no error";
        } catch (const DriverError& e) {
            EXPECT_STREQ(e.what(), m.message);
        }
    }
}

TEST(WidgetDriverTest, TypesClicksAndDrivesAModalDialog) {
    NameDialog d;
    d.txtName->setText("old");
    QString typed;
    // Set up before exec(), which blocks until the dialog closes. The click on cmdOK is what ends
    // it; without that the test would hang.
    whenModal([&](QWidget* w) {
        auto* box = find<QLineEdit>(w, "txtName");
        typeInto(box, "DELA CRUZ");
        typed = box->text();
        click(find<QPushButton>(w, "cmdOK"));
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(typed, "DELA CRUZ");

    typeInto(d.txtName, "");
    EXPECT_EQ(d.txtName->text(), "");
    typeText(d.txtName, "ab");
    pressKey(d.txtName, Qt::Key_Backspace);
    EXPECT_EQ(d.txtName->text(), "a");
}
