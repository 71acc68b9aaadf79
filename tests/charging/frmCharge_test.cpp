#include "charging/frmCharge.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "ReportOutput.h"
#include "charging/ChargeEntryGrid.h"
#include "charging/ChargePosting.h"
#include "charging/ChargeTestData.h"
#include "charging/frmListPackage.h"
#include "platform/db/Connection.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/text/Money.h"
#include "platform/text/Val.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "support/GridCells.h"
#include "support/LostServer.h"
#include "support/ModalAnswers.h"
#include "support/PasteRoads.h"
#include "support/SessionDb.h"
#include "support/SessionOverRelay.h"
#include "support/SignIn.h"
#include "support/WidgetDriver.h"
#include "HemoPaths.h"

namespace {

constexpr int kEnter = 13, kHome = 36, kEnd = 35, kUp = 38, kDown = 40;

struct ChargeWindowTest : ::testing::Test {
    testsupport::SessionDb db;
    std::unique_ptr<frmCharge> w;

    ChargeWindowTest() {
        db.seedDemo();
        db.exec("update Patient_Data..tbOutPatient set BillingDate = null, DcrDate = null where IdNum = '240101B'");
        auto& s = session::state();
        s.ChargeIdNum = "240101B";
        s.ChargeHospNum = "00012345";
        s.CurrentRoomClass = "A";
        s.SignedInEmployeeCode = "1001";
        w = std::make_unique<frmCharge>("O", "240101B");
    }
    charging::ChargeEntryGrid& grid() { return w->entry(); }
    QString cell(int row, int col) { return w->mshflexEntry->TextMatrix(row, col); }
    // Types into the cell editor and presses a key; the messages shown.
    QStringList key(const QString& typed, int code = kEnter) {
        ui::MsgBoxScript boxes{ui::AnswerYes};
        if (!typed.isNull()) w->txtEntry->setText(typed);
        grid().keyDown(code);
        return testsupport::prompts(boxes);
    }
};

TEST_F(ChargeWindowTest, OpensWithOneNumberedRowTheDefaultDoctorAndTheCodes) {
    EXPECT_EQ(w->windowTitle(), "Post Charge");
    EXPECT_EQ(w->mshflexEntry->Rows(), 2);
    EXPECT_EQ(cell(1, 0), "1");
    EXPECT_EQ(w->txtDoctorID->text(), "D0101");
    EXPECT_EQ(w->txtDoctor->text(), "Dr. MIGUEL SANTOS");
    EXPECT_EQ(w->lblMessage->text(),
              "Type the Charging Code..(See Department Codes for the list) click View help Code to view List of Code");
    EXPECT_TRUE(grid().CheckDepartment("HD"));
    EXPECT_FALSE(grid().CheckDepartment("hd"));
}

TEST_F(ChargeWindowTest, KeysAreFilteredByColumn) {
    const struct { int col; int key; int expected; } kCases[] = {
        {1, 'h', 'H'}, {2, 'x', 'X'}, {4, '.', 0}, {4, 'b', 'B'},
        {5, 'A', 0},   {5, '.', '.'}, {5, '/', '/'}, {6, '7', '7'}, {7, 13, 0}, {5, 8, 8},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.col * 1000 + c.key);
        w->mshflexEntry->setCol(c.col);
        int key = c.key;
        grid().keyPress(key);
        EXPECT_EQ(key, c.expected);
    }
}

TEST_F(ChargeWindowTest, AServiceLineIsLookedUpPricedAndCompleted) {
    EXPECT_EQ(key("ZZ"), QStringList{"Department Code Not Exist!!!"});
    EXPECT_EQ(cell(1, 1), "ZZ");
    EXPECT_TRUE(key("HD").isEmpty());
    EXPECT_EQ(w->mshflexEntry->Col(), 2);
    EXPECT_TRUE(key("HD001").isEmpty());
    EXPECT_EQ(cell(1, 3), "HEMODIALYSIS SESSION (4 HOURS)");
    EXPECT_EQ(cell(1, 5), "1");
    EXPECT_EQ(cell(1, 6), "3500");
    EXPECT_EQ(w->mshflexEntry->Col(), 4);   // description skipped, dosage next
    EXPECT_TRUE(key(QString()).isEmpty());
    EXPECT_EQ(w->mshflexEntry->Col(), 5);
    EXPECT_EQ(key("0"), QStringList{"Quantity should be greater than Zero!"});
    EXPECT_EQ(cell(1, 7), "");   // a refused quantity is not taken for an amount
    EXPECT_TRUE(key("2").isEmpty());
    EXPECT_EQ(cell(1, 7), "7000");
    EXPECT_EQ(cell(1, 8), "N");
    EXPECT_EQ(w->mshflexEntry->Rows(), 3);
    EXPECT_EQ(cell(2, 0), "2");
    EXPECT_EQ(w->mshflexEntry->Row(), 2);
    EXPECT_EQ(w->mshflexEntry->Col(), 1);
    EXPECT_EQ(w->txtTotal->text(), "7000.00");

    key("HD");
    EXPECT_EQ(key("HD001"), QStringList{"Can't charge the same Service !"});
    // Navigation: Up and Down between rows, Home and End within the line.
    key(QString(), kUp);
    EXPECT_EQ(w->mshflexEntry->Row(), 1);
    key(QString(), kDown);
    EXPECT_EQ(w->mshflexEntry->Row(), 2);
    key(QString(), kDown);
    EXPECT_EQ(w->mshflexEntry->Row(), 2);
    key(QString(), kHome);
    EXPECT_EQ(w->mshflexEntry->Col(), 1);
    key(QString(), kEnd);
    EXPECT_EQ(w->mshflexEntry->Col(), 2);
}

// A duplicate is found on every other line, the grid's last one included.
TEST_F(ChargeWindowTest, TheSameItemStandingOnTheLastLineIsRefused) {
    w->mshflexEntry->setRows(3);
    w->mshflexEntry->setTextMatrix(2, 1, "HD");
    w->mshflexEntry->setTextMatrix(2, 2, "HD001");
    w->mshflexEntry->setRow(1);
    w->mshflexEntry->setCol(1);
    key("HD");
    EXPECT_EQ(key("HD001"), QStringList{"Can't charge the same Service !"});
    EXPECT_EQ(cell(1, 2), "");
}

// "0" in a doctor's code box is a doctor outside the list: the name box opens
// for typing, and Enter there goes on to the grid.
TEST_F(ChargeWindowTest, ADoctorOutsideTheListIsTypedByNameAndEnterGoesToTheGrid) {
    w->show();
    const std::pair<QLineEdit*, QLineEdit*> kBoxes[] = {{w->txtDoctorID, w->txtDoctor}, {w->txtDoctorID2, w->txtDoctor2}};
    for (const auto& [code, name] : kBoxes) {
        SCOPED_TRACE(code->objectName().toStdString());
        code->setText("0");
        testsupport::pressKey(code, Qt::Key_Return);
        EXPECT_EQ(w->focusWidget(), name);
        name->clear();
        testsupport::typeText(name, "DR. OUTSIDE");
        EXPECT_EQ(name->text(), "DR. OUTSIDE");
        testsupport::pressKey(name, Qt::Key_Return);
        EXPECT_TRUE(w->focusWidget() == w->mshflexEntry || w->focusWidget() == w->txtEntry);
    }
    EXPECT_EQ(w->txtDoctorID->text(), "0");
}

TEST_F(ChargeWindowTest, ADoctorsFeeIsTypedAndNeverLowered) {
    key("MD");
    key("D0101");
    EXPECT_EQ(cell(1, 3), "DR. MIGUEL SANTOS");
    EXPECT_EQ(cell(1, 6), "0");
    w->mshflexEntry->setCol(6);
    EXPECT_TRUE(key("500").isEmpty());
    EXPECT_EQ(cell(1, 7), "500");
    w->mshflexEntry->setRow(1);
    w->mshflexEntry->setCol(6);
    EXPECT_EQ(key("400"), QStringList{"Quantity should be greater than original value!"});
    EXPECT_EQ(cell(1, 6), "500");
}

TEST_F(ChargeWindowTest, DeletingTheFirstRowEmptiesItWhole) {
    for (int c = 1; c < 12; ++c) w->mshflexEntry->setTextMatrix(1, c, QStringLiteral("X%1").arg(c));
    grid().DeleteRow(1);
    for (int c = 1; c < 12; ++c) EXPECT_EQ(cell(1, c), "") << c;
    EXPECT_EQ(cell(1, 0), "1");
}

} // namespace

namespace {

TEST_F(ChargeWindowTest, AUnitPackageCodeExpandsIntoItsItemsAfterTheTypedLines) {
    // The demo unit's package UPK01: a service, a supply and a medicine.
    EXPECT_EQ(key("UPK01"), QStringList{"You have selected REUSE PACKAGE"});
    ASSERT_EQ(w->mshflexEntry->Rows(), 5);
    EXPECT_EQ(cell(1, 2), "HD003");
    EXPECT_EQ(cell(2, 2), "21003");
    EXPECT_EQ(cell(2, 9), "21");       // the supply department's stock location
    EXPECT_EQ(cell(3, 10), "UPK01");
    EXPECT_EQ(cell(4, 1), "");
    EXPECT_EQ(cell(4, 0), "4");
    EXPECT_EQ(w->txtTotal->text(), "960.00");
}

TEST_F(ChargeWindowTest, APickedPackageLineIsForgottenOnTheFirstTabAndAtTheNextLoad) {
    w->SSTab1->setCurrentIndex(1);
    w->mshflexPackageList->setRows(2);
    w->mshflexPackageList->setCols(11);
    w->mshflexPackageList->setTextMatrix(1, 10, "PK01");
    w->mshflexPackageList->setRow(1);
    w->mshflexPackageList_Click();
    EXPECT_EQ(w->SelectedPackageLineID(), "PK01");
    w->SSTab1->setCurrentIndex(0);
    EXPECT_TRUE(w->SelectedPackageLineID().isEmpty());
    w->SSTab1->setCurrentIndex(1);
    w->mshflexPackageList_Click();
    w->Form_Load();
    EXPECT_TRUE(w->SelectedPackageLineID().isEmpty());
}

// Answers the validation the window asks for: the user, the code and, for a
// cancellation, the reason.
void validateAs(const char* user, const char* code, const char* reason = "") {
    using namespace testsupport;
    whenModal([=](QWidget* dialog) {
        typeText(find<QLineEdit>(dialog, "txtUserID"), QString::fromLatin1(user));
        pressKey(find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Return);
        typeText(find<QLineEdit>(dialog, "txtAccessCode"), QString::fromLatin1(code));
        if (*reason == 0) {
            pressKey(find<QLineEdit>(dialog, "txtAccessCode"), Qt::Key_Return);
            return;
        }
        typeText(find<QLineEdit>(dialog, "txtReason"), QString::fromLatin1(reason));
        pressKey(find<QLineEdit>(dialog, "txtReason"), Qt::Key_Return);
    });
}

charging::ChargeContext demoVisit() {
    charging::ChargeContext c = chargetest::visit();
    c.hospNum = "00012345", c.idNum = "240101B";
    return c;
}

// The list keeps showing a cancelled line beside its reversal: cancelling that
// row again is refused, not taken out of the other line of the same item.
TEST_F(ChargeWindowTest, ALineCancelledFromTheListCannotBeCancelledAgain) {
    const QString slip = charging::post(demoVisit(), {chargetest::line("HD", "HD001", "1", "3500", "3500"),
                                                      chargetest::line("HD", "HD001", "1", "3500", "3500")},
                                        "1001")
                             .slip;
    const auto slipTotal = [&] {
        return db->call("Hemodialysis..List_All_KidneyCharges_TotalAmountPerChargeSlip",
                        {"00012345", "240101B", "KS", slip})
            .number("Amount");
    };
    w->Get_Charges();
    const auto firstRow = [&] {
        for (int r = 1; r < w->mshflexList->Rows(); ++r)
            if (w->mshflexList->TextMatrix(r, 6) == slip && w->mshflexList->TextMatrix(r, 2) == "HD001") return r;
        return 0;
    };
    ASSERT_GT(firstRow(), 0);
    w->mshflexList->setRow(firstRow());
    {
        ui::MsgBoxScript boxes{ui::AnswerYes};
        validateAs("1001", "nurse1", "WRONG PATIENT");
        w->vkcmdOption_Click(1);
        EXPECT_TRUE(testsupport::prompts(boxes).contains("Are you sure you want to Cancel this Charge?"));
    }
    EXPECT_EQ(slipTotal(), 3500);
    w->mshflexList->setRow(firstRow());
    ui::MsgBoxScript boxes{ui::AnswerYes};
    w->vkcmdOption_Click(1);
    EXPECT_EQ(testsupport::prompts(boxes), QStringList{"HD001 on charge slip " + slip + " was already cancelled."});
    EXPECT_EQ(slipTotal(), 3500);
}

// The window's save path shows the save's refusal of a discount above the bill
// (before the validation, from Print/Save and from Save alike) and of an amount
// beyond its field (past the validation, from the save itself), and keeps every
// line typed.
TEST_F(ChargeWindowTest, TheSaveRefusesADiscountAboveTheBillAndAnAmountBeyondItsField) {
    const double net =
        db->call("HemoDialysis..List_All_KidneyCharges_TotalAmount", {"00012345", "240101B", "KS"}).number("Amount");
    const QString bill = text::Money::fromDouble(net + 3500).format();
    const int rows = db.scalar("select count(*) from Hemodialysis..tbKidneyCharges").toInt();
    const QString discount = QString::number(net + 3500 + 10000, 'f', 2);
    charging::appendLines(*w->mshflexEntry, {chargetest::line("HD", "HD001", "1", "3500", "3500", "N"),
                                             chargetest::line("SM", "SM", "1", "", discount.toLatin1().constData(), "N")});
    const QString refusal = QStringLiteral("Line 2 (SM): a discount of %1 is more than the bill of %2: at most %2 can "
                                           "still be discounted.")
                                .arg(text::Money::fromDouble(net + 3500 + 10000).format(), bill);
    for (int button : {5, 0}) {
        SCOPED_TRACE(button);
        ui::MsgBoxScript boxes{ui::AnswerOk};
        w->vkCommand1_Click(button);
        EXPECT_EQ(testsupport::prompts(boxes), QStringList{refusal});
    }
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneyCharges").toInt(), rows);
    EXPECT_EQ(cell(2, 1), "SM") << "the lines stay";

    w = std::make_unique<frmCharge>("O", "240101B");
    charging::appendLines(*w->mshflexEntry, {chargetest::line("HD", "HD001", "400000", "2500000", "1000000000000", "N")});
    ui::MsgBoxScript boxes{ui::AnswerOk};
    validateAs("1001", "nurse1");
    w->vkCommand1_Click(0);
    EXPECT_EQ(testsupport::prompts(boxes),
              QStringList{"The charges were not saved: Line 1, ITEM HD001 (HD001): Amount holds at most 12 digits before the decimal point; the "
                          "value given, 1000000000000.00, has more. Correct it and try again."});
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneyCharges").toInt(), rows);
}

} // namespace

namespace {

using testsupport::click;
using testsupport::find;
using testsupport::whenModal;

// The window as a nurse meets it: shown, and every key typed where the focus is.
struct ChargeWindowAtWork : ChargeWindowTest {
    ChargeWindowAtWork() {
        EXPECT_TRUE(session::LoadKidneySettings());   // as the sign-in reads them: the package department
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    // Types the text where the focus is and presses Enter there.
    void typeEnter(const QString& text = {}) {
        QApplication::processEvents();   // what the window does between two keys
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        if (!text.isEmpty()) QTest::keyClicks(focus, text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // The unit's dialysis package posted as one package line, saved as a nurse saves it.
    void postPackageLine() {
        db.exec("update Inventory..tbinvent set OnHand = 100");
        charging::ChargeLine package = chargetest::line("HDPKG01", "PK01", "1", "6480", "6480");
        package.description = "DIALYSIS PACKAGE";
        charging::appendLines(*w->mshflexEntry, {package});
        chargetest::validateWhenAsked("1002", "nurse2");
        click(w->vkCommand1[0]);
    }
    double billed(ui::FlexGrid* g, int amountCol, const std::function<bool(int)>& counts) {
        double sum = 0;
        for (int r = 1; r < g->Rows(); ++r)
            if (counts(r)) sum += text::Val(g->TextMatrix(r, amountCol));
        return sum;
    }
};

// Post Charge keeps the stay it was opened for. Opened beside the workspace, it
// stays open while the main window opens another patient's Post Charge, Cash or
// request, each of which hands the session that patient: every posting of this
// window reloads it, and it goes on showing its own stay, with its doctor, and
// posting to it; nothing reaches the other stay.
TEST_F(ChargeWindowAtWork, EveryPostingGoesToTheStayTheWindowWasOpenedFor) {
    db.exec("update Patient_Data..tbOutPatient set DoctorID1 = 'D0102' where IdNum = '240102B'");
    const auto charged = [this](const char* idNum) {
        return db.scalar("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = ?", {idNum}).toInt();
    };
    const int own = charged("240101B"), other = charged("240102B");
    const QString doctor = w->txtDoctorID->text();
    ASSERT_EQ(doctor, "D0101");
    auto& s = session::state();
    s.ChargeIdNum = "240102B";
    s.ChargeHospNum = "00012346";
    for (const char* item : {"HD001", "HD003"}) {
        SCOPED_TRACE(item);
        charging::appendLines(*w->mshflexEntry, {chargetest::line("HD", item, "1", "450", "450", "N")});
        chargetest::validateWhenAsked("1002", "nurse2");
        click(w->vkCommand1[0]);
        EXPECT_EQ(w->txtIDnum->text(), "240101B");
        EXPECT_EQ(w->txtHospNum->text(), "00012345");
        EXPECT_EQ(w->txtDoctorID->text(), doctor);
        EXPECT_EQ(w->mshflexEntry->Rows(), 2) << "posted";
    }
    EXPECT_EQ(charged("240101B"), own + 2);
    EXPECT_EQ(charged("240102B"), other);
    const auto listed = db->call("Hemodialysis..List_All_KidneyCharges", {"00012345", "240101B", "KS"});
    EXPECT_EQ(w->mshflexList->Rows() - 1, listed.RecordCount()) << "the list shows the stay's own charges";
}

// "Can't Save Zero/Blank Amount..." comes before anyone is asked for an access
// code, from Save as from Print/Save (a validation dialog opening fails the road by
// its title). It names no line while the grid holds several: once it is answered
// the grid stands on the line without its amount.
TEST_F(ChargeWindowAtWork, ABlankAmountIsRefusedBeforeTheAccessCodeAndItsLineIsShown) {
    charging::appendLines(*w->mshflexEntry, {chargetest::line("HD", "HD001", "1", "3500", "3500", "N"),
                                             chargetest::line("HD", "HD003", "1", "450", "450", "N"),
                                             chargetest::line("CS", "21003", "2", "80", "", "N")});
    const int rows = db.scalar("select count(*) from Hemodialysis..tbKidneyCharges").toInt();
    for (QPushButton* save : {w->vkCommand1[5], w->vkCommand1[0]}) {
        SCOPED_TRACE(save->text().toStdString());
        w->mshflexEntry->setRow(1);
        testsupport::ModalAnswers road;
        road.click(QStringLiteral("Can't Save Zero/Blank Amount..."), QStringLiteral("OK"));
        click(save);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 20000));
        EXPECT_EQ(road.answered(), QStringList{"Can't Save Zero/Blank Amount..."});
        EXPECT_EQ(w->mshflexEntry->Row(), 3);
        // The window's focus, which it has whenever it is active: the grid, or its cell editor on it.
        EXPECT_TRUE(w->focusWidget() == w->mshflexEntry || w->focusWidget() == w->txtEntry)
            << (w->focusWidget() ? w->focusWidget()->objectName().toStdString() : "none");
    }
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneyCharges").toInt(), rows);
}

// A doctor's fee goes into the line's unit price, and so into its amount and the
// grand total, whether the doctor is typed by code or picked by name from the list.
TEST_F(ChargeWindowAtWork, ADoctorsFeeGoesIntoThePriceWhetherTheDoctorIsTypedOrPicked) {
    const struct { const char* why; const char* typed; bool fromList; } kCases[] = {
        {"typed by code", "D0101", false},
        {"picked by name from the list", "0", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        w->Form_Load();
        QTest::mouseClick(w->txtEntry, Qt::LeftButton);   // into the Dept.Code cell
        typeEnter("MD");
        if (c.fromList)
            whenModal([](QWidget* list) {
                auto* codes = find<ui::FlexGrid>(list, "grdCodes");
                for (int r = 1; r < codes->Rows(); ++r)
                    if (codes->TextMatrix(r, 1).startsWith(QLatin1String("SANTOS"))) codes->setRow(r);
                click(find<QPushButton>(list, "cmdSelect"));
            });
        typeEnter(QString::fromLatin1(c.typed));
        EXPECT_EQ(cell(1, 2), "D0101");
        EXPECT_EQ(cell(1, 3), "DR. MIGUEL SANTOS");
        EXPECT_TRUE(w->txtEntry->isVisible());
        typeEnter();         // no dosage
        typeEnter();         // quantity 1
        typeEnter("1500");   // the fee
        EXPECT_EQ(cell(1, 4), "");
        EXPECT_EQ(cell(1, 6), "1500");
        EXPECT_EQ(cell(1, 7), "1500");
        EXPECT_EQ(w->txtTotal->text(), "1500.00");
    }
}

// Keys typed as the window opens, before it has answered any, start its first
// line: each reaches the cell it was typed for, the department's, then the
// item's, as the assessment's do.
TEST_F(ChargeWindowTest, KeysTypedAsTheWindowOpensStartTheFirstLine) {
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    testsupport::typeAhead(QStringLiteral("CS\r21004\r"));
    testsupport::ModalAnswers nothingOpens(1000);   // a window the keys open fails the test by its title
    EXPECT_TRUE(QTest::qWaitFor([this] { return cell(1, 2) == "21004"; }, 3000)) << "the line never took its item";
    EXPECT_EQ(cell(1, 1), "CS");
    EXPECT_EQ(w->mshflexEntry->Col(), 4);
    EXPECT_EQ(QApplication::focusWidget(), w->txtEntry);
}

// After the doctor is chosen from the list the caret stands in Dosage: the fee
// typed there is the line's price, amount and total, and the line ends. A fee
// refused there stays, selected, with its message; an empty Enter goes on to
// Quantity as before.
TEST_F(ChargeWindowAtWork, ADoctorsFeeTypedWhereTheCaretStandsIsTakenOrRefusedByName) {
    const struct {
        const char* why; const char* fee; const char* refusal; const char* price; const char* amount; const char* total;
    } kCases[] = {
        {"a fee", "1500", nullptr, "1500", "1500", "1500.00"},
        {"a fee with centavos", "1500.50", nullptr, "1500.50", "1500.5", "1500.50"},
        {"a fee of nothing", "0", "Quantity should be greater than Zero!", "0", "0", "0.00"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        w->Form_Load();
        QTest::mouseClick(w->txtEntry, Qt::LeftButton);
        typeEnter("MD");
        {
            testsupport::ModalAnswers road;
            road.key(QStringLiteral("Doctor"), Qt::Key_Return);   // the list opens on VILLANUEVA
            typeEnter("VILL");
            ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 5000));
        }
        ASSERT_EQ(cell(1, 2), "D0102");
        ASSERT_EQ(w->mshflexEntry->Col(), 4) << "the caret in Dosage";
        EXPECT_EQ(w->lblMessage->text(), "Type the total amount to charge.....");
        testsupport::ModalAnswers road;
        if (c.refusal) road.click(QString::fromLatin1(c.refusal), QStringLiteral("OK"));
        typeEnter(QString::fromLatin1(c.fee));
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 5000));
        EXPECT_EQ(cell(1, 6), c.price);
        if (c.refusal) {
            EXPECT_EQ(w->mshflexEntry->Col(), 4);
            EXPECT_EQ(w->txtEntry->selectedText(), c.fee) << "the fee refused stays, selected";
            QTest::keyClick(w->txtEntry, Qt::Key_Delete);
            typeEnter();   // nothing typed: on to Quantity
            EXPECT_EQ(w->mshflexEntry->Col(), 5);
            continue;
        }
        EXPECT_EQ(cell(1, 4), "") << "no dosage";
        EXPECT_EQ(cell(1, 7), c.amount);
        EXPECT_EQ(w->txtTotal->text(), c.total);
        EXPECT_EQ(w->mshflexEntry->Row(), 2) << "the line ends";
        EXPECT_EQ(w->mshflexEntry->Col(), 1);
        EXPECT_EQ(QApplication::focusWidget(), w->txtEntry);
    }
}

// The frame shows at load for a patient whose master record says so; the prices
// are everybody's.
TEST_F(ChargeWindowTest, ASeniorCitizenIsShownAtLoadAndPaysTheSamePrices) {
    const struct { const char* hospNum; const char* idNum; bool senior; } kCases[] = {
        {"00012346", "240102B", true},
        {"00012347", "240103B", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.hospNum);
        auto& s = session::state();
        s.ChargeHospNum = c.hospNum;
        s.ChargeIdNum = c.idNum;
        w = std::make_unique<frmCharge>("O", c.idNum);
        w->show();
        EXPECT_EQ(w->fmSenior->isVisible(), c.senior);
        EXPECT_EQ(find<QLabel>(w->fmSenior, "Label5")->text(), "Senior Citizen");
        key("HD");
        key("HD001");
        EXPECT_EQ(cell(1, 6), "3500");
    }
}

// An HMO inpatient is priced, under socialized pricing, by the class he was handed
// over with: another patient's Post Charge or request opened from the main window
// since, which gives the session that patient's class, changes no price here.
TEST_F(ChargeWindowTest, AnHmoInpatientIsPricedByTheClassTheWindowWasOpenedWith) {
    db.exec("update Hemodialysis..tbHemo_settings set allowhmosocializedpricing = 1, IsAllowHmoPriceToAllpatients = 0");
    db.exec("update Patient_Data..tbPatient set AccountNum = 'HMO-002', RoomID = '202-S', DcrDate = null "
            "where IdNum = '245001'");
    db.exec("update Build_File..tbCoOtherRevenue set HMORateB = 2000, HMORateC = 3000 "
            "where OtherSectionID = 'HD' and OtherRevenueID = 'HD001'");
    auto& s = session::state();
    s.ChargeIdNum = "245001";
    s.ChargeHospNum = "00012349";
    s.CurrentRoomClass = "B";
    w = std::make_unique<frmCharge>("I", "245001");
    s.CurrentRoomClass = "C";
    key("HD");
    key("HD001");
    EXPECT_EQ(text::Val(cell(1, 6)), 2000) << cell(1, 6).toStdString();
}

// The picker's gross is what Accept adds; the package posted shows at once on the
// "Package Charges" tab at what was billed, and the slip prints the same total.
TEST_F(ChargeWindowAtWork, APickedPackageIsBilledAtThePickersGrossAndListedAtOnce) {
    SetProgramFolder(QStringLiteral(HEMO_REPORTS_DIR "/.."));
    db.exec("update Inventory..tbinvent set OnHand = 100");
    // The stay's charges are listed from the opening on.
    EXPECT_TRUE(w->mshflexList->isEnabled());
    EXPECT_EQ(w->mshflexList->TextMatrix(1, 2), "HD001");
    EXPECT_EQ(w->mshflexList->TextMatrix(2, 2), "HD003");
    EXPECT_EQ(w->mshflexPackage->TextMatrix(1, 1), "");
    const int listed = w->mshflexList->Rows();

    QString gross;
    whenModal([&](QWidget* dialog) {
        auto* picker = qobject_cast<frmListPackage*>(dialog);
        ASSERT_TRUE(picker);
        ASSERT_EQ(picker->mshflexPackage->TextMatrix(1, 1), "PK01");
        picker->mshflexPackage->setRow(1);
        emit picker->mshflexPackage->Click();
        gross = picker->lblInfo[2]->text();
        EXPECT_EQ(picker->mshflexPackage->TextMatrix(1, 3), "6,230.00") << "the list's gross is the picker's";
        click(picker->cmdOption[1]);
    });
    click(w->vkbtnHemoPckge);
    EXPECT_EQ(gross, "Gross: 6,230.00") << "the creatinine is left un-used";
    EXPECT_EQ(w->txtTotal->text(), "6230.00");

    QTemporaryDir dir;
    const QString pdf = dir.filePath("slip.pdf");
    QStringList slipText;
    whenModal([&](QWidget* validation) {
        QTest::keyClicks(find<QLineEdit>(validation, "txtUserID"), "1002");
        QTest::keyClick(find<QLineEdit>(validation, "txtUserID"), Qt::Key_Return);
        QTest::keyClicks(find<QLineEdit>(validation, "txtAccessCode"), "nurse2");
        whenModal([&](QWidget* viewer) {
            session::state().CurrentReport->render()->writePdf(pdf);
            slipText = reporttest::pdfPages(pdf);
            viewer->close();
        });
        QTest::keyClick(find<QLineEdit>(validation, "txtAccessCode"), Qt::Key_Return);
    });
    ui::MsgBoxScript boxes;
    click(w->vkCommand1[5]);
    EXPECT_TRUE(testsupport::prompts(boxes).isEmpty()) << testsupport::prompts(boxes).join('\n').toStdString();
    const QString slip = session::state().PostingReferenceNum;
    ASSERT_FALSE(slip.isEmpty());
    ASSERT_EQ(slipText.size(), 1);
    const QString paper = reporttest::lines(slipText[0]).join(' ');
    EXPECT_TRUE(paper.contains(QStringLiteral("TOTAL 6,230.00"))) << paper.toStdString();

    ASSERT_EQ(w->mshflexPackage->TextMatrix(1, 1), "PK01");
    EXPECT_EQ(w->mshflexPackage->TextMatrix(1, 2), "DIALYSIS PACKAGE");
    EXPECT_EQ(text::Val(w->mshflexPackage->TextMatrix(1, 3)), 6230);
    EXPECT_EQ(w->mshflexPackage->TextMatrix(1, 4), slip);
    EXPECT_TRUE(w->mshflexPackage->isEnabled());
    w->SSTab1->setCurrentIndex(1);
    w->mshflexPackage->setRow(1);
    emit w->mshflexPackage->Click();
    ui::FlexGrid* lines = w->mshflexPackageList;
    EXPECT_EQ(lines->Rows(), 7);   // the six items picked, each billed
    EXPECT_EQ(billed(lines, 5, [](int) { return true; }), 6230);
    // And the list of individual charges shows them after the stay's earlier lines.
    EXPECT_EQ(w->mshflexList->Rows(), listed + 6);
    SetProgramFolder(QString());
}

// A package line is billed once: its recorded items are shown as its breakdown,
// so the billed figures of the package lines grid add up to the package's amount,
// and an item of the breakdown is not cancelled on its own.
TEST_F(ChargeWindowAtWork, APackageLinesItemsShowAsItsBreakdownNotAsBilledMoney) {
    postPackageLine();
    const QString slip = session::state().PostingReferenceNum;
    ASSERT_FALSE(slip.isEmpty());

    ASSERT_EQ(w->mshflexPackage->TextMatrix(1, 1), "PK01");
    EXPECT_EQ(text::Val(w->mshflexPackage->TextMatrix(1, 3)), 6480);
    w->SSTab1->setCurrentIndex(1);
    w->mshflexPackage->setRow(1);
    emit w->mshflexPackage->Click();
    ui::FlexGrid* lines = w->mshflexPackageList;
    ASSERT_EQ(lines->Rows(), 9);   // the package line and its seven items
    EXPECT_EQ(lines->TextMatrix(1, 2), "PK01");
    EXPECT_FALSE(w->isBreakdownRow(1));
    for (int r = 2; r < lines->Rows(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(w->isBreakdownRow(r));
        EXPECT_TRUE(lines->TextMatrix(r, 3).startsWith(QLatin1String("in package: "))) << lines->TextMatrix(r, 3).toStdString();
        EXPECT_TRUE(lines->TextMatrix(r, 5).startsWith(QLatin1Char('['))) << lines->TextMatrix(r, 5).toStdString();
    }
    EXPECT_EQ(billed(lines, 5, [&](int r) { return !w->isBreakdownRow(r); }), 6480);

    const int rows = db.scalar("select count(*) from Hemodialysis..tbKidneyCharges").toInt();
    lines->setRow(2);
    w->mshflexPackageList_Click();
    ui::MsgBoxScript boxes{ui::AnswerYes};
    w->vkcmdOption_Click(1);
    EXPECT_EQ(testsupport::prompts(boxes),
              QStringList{"This item is part of the package PK01; it is cancelled with the package line."});
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneyCharges").toInt(), rows);
}

} // namespace

namespace {

const QString kDeptPrompt =
    QStringLiteral("Type the Charging Code..(See Department Codes for the list) click View help Code to view List of Code");
const QString kItemPrompt = QStringLiteral("Type the Service Code or First letters of Service Name then Press the <Enter> Key");
const QString kDosagePrompt = QStringLiteral("Type Dosage Code or first letters of Dosage Name then Press <Enter>....");
const QString kQuantityPrompt = QStringLiteral("Type how many quantity to charge...");
const QString kAmountPrompt = QStringLiteral("Type the total amount to charge.....");

// The window with the nurse's hands on it: lines typed where the focus is, cells
// clicked, the real message boxes and validation answered through the event loop.
struct ChargeWindowByHand : ChargeWindowAtWork {
    // Clicks a cell of the entry grid, as the nurse picks the line to work on.
    void clickCell(int row, int col) {
        ui::FlexGrid* g = w->mshflexEntry;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, col)).center());
    }
    // A service line typed whole: department, item, no dosage, quantity.
    void typeLine(const QString& item, const QString& quantity = QStringLiteral("1")) {
        typeEnter(QStringLiteral("HD"));
        typeEnter(item);
        typeEnter();
        typeEnter(quantity);
    }
    static bool answered(const testsupport::ModalAnswers& road) {
        return QTest::qWaitFor([&road] { return road.done(); }, 20000);
    }
    // The editor waits, with the focus, in the Dept.Code cell of the grid's last row.
    void expectEditorInTheEntryRow() {
        // The window may take its activation back through the event loop, before the next key.
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == w->txtEntry; }, 5000));
        EXPECT_TRUE(w->txtEntry->isVisible());
        EXPECT_EQ(w->mshflexEntry->Row(), w->mshflexEntry->Rows() - 1);
        EXPECT_EQ(w->mshflexEntry->Col(), 1);
        EXPECT_EQ(w->lblMessage->text(), kDeptPrompt);
    }
};

// After "&Delete" the nurse types on: her next keys start a line in the grid's
// empty entry row, whichever line she deleted, and no typed line is touched.
TEST_F(ChargeWindowByHand, AfterDeleteTheNextKeysStartALineInTheEmptyRow) {
    const struct { const char* why; QStringList typed; bool halfLine; int deleted; QStringList left; } kCases[] = {
        {"the only line", {"HD001"}, false, 1, {}},
        {"the first of two lines", {"HD001", "HD003"}, false, 1, {"HD003"}},
        {"the line being typed below a typed one", {"HD001"}, true, 2, {"HD001"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        w->Form_Load();
        QTest::mouseClick(w->txtEntry, Qt::LeftButton);
        for (const QString& item : c.typed) typeLine(item);
        if (c.halfLine) typeEnter(QStringLiteral("HD"));   // the editor waits in Item Code
        else clickCell(c.deleted, 2);
        ASSERT_EQ(w->mshflexEntry->Row(), c.deleted);

        testsupport::ModalAnswers road;
        road.click(QStringLiteral("Are you sure to delete the request?"), QStringLiteral("&Yes"));
        click(w->vkCommand1[8]);
        ASSERT_TRUE(answered(road));
        expectEditorInTheEntryRow();
        const int entry = w->mshflexEntry->Rows() - 1;
        ASSERT_EQ(entry, c.left.size() + 1);
        for (int r = 1; r < entry; ++r) EXPECT_EQ(cell(r, 2), c.left[r - 1]);

        typeEnter(QStringLiteral("HD"));
        EXPECT_EQ(cell(entry, 1), "HD") << "the keys went into the empty row's Dept.Code";
        EXPECT_EQ(w->mshflexEntry->Col(), 2);
        for (int r = 1; r < entry; ++r) EXPECT_EQ(cell(r, 1), "HD");
    }
}

// The message line says what the cell being edited takes, after every key: a
// move, a refusal and a line ended alike. A name or code that matches nothing
// of the line's department is told, and stays in the cell to be corrected.
TEST_F(ChargeWindowByHand, TheMessageLineFollowsTheCellAndAnUnknownNameIsTold) {
    QTest::mouseClick(w->txtEntry, Qt::LeftButton);
    EXPECT_EQ(w->lblMessage->text(), kDeptPrompt);
    typeEnter(QStringLiteral("HD"));
    EXPECT_EQ(w->lblMessage->text(), kItemPrompt);
    {
        testsupport::ModalAnswers road;
        road.click(QStringLiteral("Nothing of department HD matches \"SYRINGE\"."), QStringLiteral("OK"));
        typeEnter(QStringLiteral("SYRINGE"));
        ASSERT_TRUE(answered(road));
    }
    EXPECT_EQ(w->mshflexEntry->Col(), 2);
    EXPECT_EQ(w->txtEntry->text(), "SYRINGE");
    EXPECT_EQ(w->lblMessage->text(), kItemPrompt);
    w->txtEntry->selectAll();
    typeEnter(QStringLiteral("HD001"));
    EXPECT_EQ(w->mshflexEntry->Col(), 4);
    EXPECT_EQ(w->lblMessage->text(), kDosagePrompt);
    typeEnter();
    EXPECT_EQ(w->mshflexEntry->Col(), 5);
    EXPECT_EQ(w->lblMessage->text(), kQuantityPrompt);
    {
        testsupport::ModalAnswers road;
        road.click(QStringLiteral("Quantity should be greater than Zero!"), QStringLiteral("OK"));
        typeEnter(QStringLiteral("0"));
        ASSERT_TRUE(answered(road));
    }
    EXPECT_EQ(w->lblMessage->text(), kQuantityPrompt);
    w->txtEntry->selectAll();
    typeEnter(QStringLiteral("1"));
    EXPECT_EQ(w->mshflexEntry->Row(), 2);
    EXPECT_EQ(w->lblMessage->text(), kDeptPrompt);

    // Every kind of look-up tells a name that matches nothing: a supply, a
    // service, a doctor.
    const struct { const char* dept; const char* typed; } kUnknown[] = {{"CS", "SYR"}, {"LB", "NOEXAM"}, {"MD", "NOBODY"}};
    for (const auto& c : kUnknown) {
        SCOPED_TRACE(c.dept);
        typeEnter(QString::fromLatin1(c.dept));
        ASSERT_EQ(w->mshflexEntry->Col(), 2);
        testsupport::ModalAnswers road;
        road.click(QStringLiteral("Nothing of department %1 matches \"%2\".").arg(c.dept, c.typed), QStringLiteral("OK"));
        typeEnter(QString::fromLatin1(c.typed));
        ASSERT_TRUE(answered(road)) << road.answered().join('|').toStdString();
        EXPECT_EQ(w->mshflexEntry->Col(), 2);
        EXPECT_EQ(cell(2, 2), "");
        QTest::keyClick(w->txtEntry, Qt::Key_Home);   // back to Dept.Code for the next one
        w->txtEntry->selectAll();
    }
}

// A patient discount takes the first amount typed after "SM", in Item Code or
// in its own amount cell; an empty Enter where the amount goes takes the
// discount line back, so no discount line is left without its amount.
TEST_F(ChargeWindowByHand, ADiscountTakesTheFirstAmountTypedAndNeverStaysWithoutOne) {
    QTest::mouseClick(w->txtEntry, Qt::LeftButton);
    typeLine(QStringLiteral("HD001"));
    ASSERT_EQ(w->txtTotal->text(), "3500.00");

    typeEnter(QStringLiteral("SM"));
    typeEnter(QStringLiteral("500"));
    EXPECT_EQ(cell(2, 3), "PATIENT DISCOUNT ");
    EXPECT_EQ(cell(2, 7), "-500");
    EXPECT_EQ(w->txtTotal->text(), "3000.00");
    expectEditorInTheEntryRow();
    EXPECT_EQ(w->mshflexEntry->Row(), 3);

    typeEnter(QStringLiteral("SM"));
    typeEnter();
    EXPECT_EQ(w->mshflexEntry->Col(), 5);
    EXPECT_EQ(w->lblMessage->text(), kAmountPrompt);
    EXPECT_EQ(w->mshflexEntry->Rows(), 4) << "no new row before the amount";
    typeEnter(QStringLiteral("200"));
    EXPECT_EQ(cell(3, 7), "-200");
    EXPECT_EQ(w->txtTotal->text(), "2800.00");
    expectEditorInTheEntryRow();

    typeEnter(QStringLiteral("SM"));
    typeEnter();
    typeEnter();
    expectEditorInTheEntryRow();
    EXPECT_EQ(w->mshflexEntry->Row(), 4);
    EXPECT_EQ(w->mshflexEntry->Rows(), 5);
    for (int c = 1; c < 12; ++c) EXPECT_EQ(cell(4, c), "") << c;
    EXPECT_EQ(w->txtTotal->text(), "2800.00");
}

// "&Exit" asks the window's own question; lines typed and not saved are then
// counted in a second one, whose No keeps the window and every line. After a
// save (validated in the real dialog) nothing is left unsaved and Exit closes.
TEST_F(ChargeWindowByHand, ExitTellsOfLinesNotSavedAndClosesAfterTheSave) {
    QTest::mouseClick(w->txtEntry, Qt::LeftButton);
    typeLine(QStringLiteral("HD001"));
    typeEnter(QStringLiteral("HD"));   // a second line begun
    const QString exitQuestion = QStringLiteral("Are you sure to close this program?");
    {
        // One question: the lines named first, then the exit's own; No keeps them.
        testsupport::ModalAnswers road;
        road.click(QStringLiteral("2 charge lines typed are not saved and will be lost."), QStringLiteral("&No"));
        click(w->vkCommand1[2]);
        ASSERT_TRUE(answered(road));
        ASSERT_EQ(road.answered().size(), 1);
        EXPECT_TRUE(road.answered().first().endsWith(exitQuestion)) << road.answered().first().toStdString();
    }
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(cell(1, 2), "HD001");
    EXPECT_EQ(cell(2, 1), "HD");

    // The half line is deleted (F3 while the window holds the focus), the other saved.
    w->setFocus();
    QTest::keyClick(w.get(), Qt::Key_F3);
    ASSERT_EQ(w->mshflexEntry->Rows(), 3);
    const int charged = db.scalar("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '240101B'").toInt();
    {
        testsupport::ModalAnswers road;
        road.validate(QStringLiteral("1002"), QStringLiteral("nurse2"));
        click(w->vkCommand1[0]);
        ASSERT_TRUE(answered(road));
    }
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '240101B'").toInt(), charged + 1);
    EXPECT_EQ(w->mshflexEntry->Rows(), 2);
    {
        testsupport::ModalAnswers road;
        road.click(exitQuestion, QStringLiteral("OK"));
        click(w->vkCommand1[2]);
        ASSERT_TRUE(answered(road));
    }
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

// F3 deletes the current line only while the window itself holds the focus:
// not pressed on the entry grid, in a doctor's code box, or on "&Exit".
TEST_F(ChargeWindowByHand, F3DeletesTheLineOnlyWhileTheWindowHoldsTheFocus) {
    EXPECT_EQ(QApplication::focusWidget(), w->txtEntry) << "the window opens with the caret in the entry row";
    QTest::mouseClick(w->txtEntry, Qt::LeftButton);
    typeEnter(QStringLiteral("HD"));
    typeEnter(QStringLiteral("HD001"));
    ASSERT_EQ(cell(1, 2), "HD001");
    chargetest::expectF3DeletesOnlyFromTheWindow(*w);
    expectEditorInTheEntryRow();
    EXPECT_EQ(w->txtTotal->text(), "0.00");
}

} // namespace

namespace {

// Tab and Shift+Tab in a line as a nurse types it. Shift+Tab enters the quantity
// typed and goes back a cell; Tab over the empty Dosage goes on to Quantity
// without a step; Tab in Quantity enters it as Enter does, which ends the line,
// and the next key starts the next line's Dept.Code. A refused quantity stays
// where it was typed, selected for its correction. No other window shows.
TEST_F(ChargeWindowByHand, TabAndShiftTabEnterWhatWasTypedAndMoveAsTheLineGoes) {
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
    };
    const auto type = [](const char* keys) { QTest::keyClicks(QApplication::focusWidget(), QLatin1String(keys)); };
    ui::FlexGrid* g = w->mshflexEntry;
    QTest::mouseClick(w->txtEntry, Qt::LeftButton);
    typeEnter(QStringLiteral("HD"));
    typeEnter(QStringLiteral("HD001"));
    typeEnter();
    ASSERT_EQ(g->Col(), 5);
    ui::MsgBoxScript boxes;

    type("2");
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(g->Col(), 4) << "Shift+Tab goes back a cell";
    EXPECT_EQ(cell(1, 5), "2");
    EXPECT_EQ(cell(1, 7), "7000");
    EXPECT_EQ(QApplication::focusWidget(), w->txtEntry);

    press(Qt::Key_Tab);
    EXPECT_EQ(g->Col(), 5) << "Tab over the empty Dosage goes on";
    EXPECT_EQ(w->txtEntry->selectedText(), "2");

    type("0");
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(testsupport::prompts(boxes), QStringList{"Quantity should be greater than Zero!"});
    EXPECT_EQ(g->Col(), 5);
    EXPECT_EQ(w->txtEntry->selectedText(), "0");

    type("3");
    press(Qt::Key_Tab);
    EXPECT_EQ(cell(1, 5), "3");
    EXPECT_EQ(cell(1, 7), "10500");
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->Col(), 1);
    type("c");
    EXPECT_EQ(w->txtEntry->text(), "C") << "the next key starts the next line's Dept.Code";
    EXPECT_EQ(QApplication::focusWidget(), w->txtEntry);
    EXPECT_EQ(testsupport::prompts(boxes).size(), 1) << testsupport::prompts(boxes).join(" | ").toStdString();
}

} // namespace

// Ctrl+Tab leaves the grid for the window's buttons, starting with "&Exit", and Tab
// goes on through them to "Hemo Package", which Space opens. Whichever way the
// picker closes, the nurse types on in the entry row's Dept.Code: at once, or
// after a click in that cell.
TEST_F(ChargeWindowByHand, HemoPackageIsReachedByKeysAndTheGridTakesTheKeysAfterThePicker) {
    const struct { const char* why; bool accept; bool clickFirst; } kCases[] = {
        {"left by Exit, typed on at once", false, false},
        {"left by Exit, a click in Dept.Code first", false, true},
        {"a package accepted", true, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        w->Form_Load();
        QTest::mouseClick(w->txtEntry, Qt::LeftButton);
        QTest::keyClick(w->txtEntry, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), w->vkCommand1[2]) << "Ctrl+Tab leaves the grid for the buttons";
        for (int i = 0; i < 8 && QApplication::focusWidget() != w->vkbtnHemoPckge; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w->vkbtnHemoPckge);

        testsupport::ModalAnswers picker;
        picker.drive(QStringLiteral("frmListPackage"), [&c](QWidget* window) {
            auto* list = testsupport::modalAs<frmListPackage>(window);
            if (!c.accept) return click(list->cmdOption[0]);
            list->mshflexPackage->setRow(1);
            emit list->mshflexPackage->Click();
            click(list->cmdOption[1]);
        });
        QTest::keyClick(w->vkbtnHemoPckge, Qt::Key_Space);
        ASSERT_TRUE(answered(picker));
        expectEditorInTheEntryRow();
        const int entry = w->mshflexEntry->Rows() - 1;
        if (c.clickFirst) clickCell(entry, 1);
        typeEnter(QStringLiteral("HD"));
        EXPECT_EQ(cell(entry, 1), "HD");
        EXPECT_EQ(w->mshflexEntry->Col(), 2) << "the line goes on to its item";
    }
}

// A unit package's code is typed whole in Dept.Code, longer than a department's.
TEST_F(ChargeWindowByHand, AUnitPackageCodeIsTypedWholeInDeptCode) {
    QTest::mouseClick(w->txtEntry, Qt::LeftButton);
    QTest::keyClicks(w->txtEntry, QStringLiteral("HDPKG01"));
    EXPECT_EQ(w->txtEntry->text(), "HDPKG01");
    ui::MsgBoxScript boxes{ui::AnswerOk};
    QTest::keyClick(w->txtEntry, Qt::Key_Return);
    ASSERT_EQ(testsupport::prompts(boxes).size(), 1);
    EXPECT_TRUE(testsupport::prompts(boxes).first().startsWith("You have selected ")) << testsupport::prompts(boxes).first().toStdString();
    bool loaded = false;
    for (int r = 1; r < w->mshflexEntry->Rows(); ++r) loaded = loaded || cell(r, 10) == "HDPKG01";
    EXPECT_TRUE(loaded) << "no line of the package was loaded";
}

// Typing left by a click on another box is cancelled with a word at the cell, and
// the word stays to be read once the click is over.
TEST_F(ChargeWindowByHand, TypingLeftByAClickOnTheDoctorsBoxIsToldAtTheCell) {
    QTest::mouseClick(w->txtEntry, Qt::LeftButton);
    QTest::keyClicks(w->txtEntry, QStringLiteral("99999"));
    QToolTip::hideText();
    QTest::mouseClick(w->txtDoctorID, Qt::LeftButton);
    EXPECT_EQ(cell(1, 1), "");
    const QString said = QStringLiteral("\"99999\" was not entered in %1: type it again and press Enter.")
                             .arg(w->mshflexEntry->TextMatrix(0, 1).trimmed());
    EXPECT_TRUE(QTest::qWaitFor([&said] { return QToolTip::isVisible() && QToolTip::text() == said; }, 3000))
        << "the tip shows \"" << (QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string()) << "\"";
    QToolTip::hideText();
}

namespace {

// The package picker by keys alone: Ctrl+Tab leaves the grid for the buttons, Tab
// goes on to "Hemo Package" and Space opens it. In the picker the arrow keys choose
// a package, and Enter takes it, in the list or on "Accept " reached by Tab. The
// lines written are the chosen package's selected items, and the next keys start a
// line in the entry row's Dept.Code. Escape, or Enter on Exit, leaves the grid as it
// was and the package code blank, and the grid takes the keys at once.
TEST_F(ChargeWindowByHand, ThePackagePickerIsUsedByKeysAloneAndTheGridTakesTheKeysAfter) {
    const auto focus = [] { return QApplication::focusWidget(); };
    const auto name = [](const QWidget* w) { return w ? w->objectName().toStdString() : std::string("no control"); };
    // The second package, by the arrow keys: its items selected in the build file.
    const struct { const char* item; const char* quantity; const char* amount; } kTaken[] = {
        {"LB10", "1", "350"},
        {"LB21", "1", "250"},
    };
    const struct { const char* why; std::vector<Qt::Key> keys; bool takes; } kCases[] = {
        {"Enter in the list", {Qt::Key_Return}, true},
        {"Tab to Accept, Enter", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, true},
        {"Escape", {Qt::Key_Escape}, false},
        {"Tab to Exit, Enter", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        w->Form_Load();
        QTest::keyClick(focus(), Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(focus(), w->vkCommand1[2]) << "Ctrl+Tab leaves the grid for the buttons";
        for (int i = 0; i < 8 && focus() != w->vkbtnHemoPckge; ++i) QTest::keyClick(focus(), Qt::Key_Tab);
        ASSERT_EQ(focus(), w->vkbtnHemoPckge) << name(focus());

        testsupport::ModalAnswers picker;
        picker.drive(QStringLiteral("frmListPackage"), [&](QWidget* window) {
            auto* list = testsupport::modalAs<frmListPackage>(window);
            ASSERT_EQ(focus(), list->mshflexPackage) << "the picker opens in its list; " << name(focus());
            QTest::keyClick(focus(), Qt::Key_Down);
            QTest::keyClick(focus(), Qt::Key_Down);
            ASSERT_EQ(list->mshflexPackage->TextMatrix(list->mshflexPackage->Row(), 1).trimmed(), "PK02");
            EXPECT_EQ(w->txtPackageID->text().trimmed(), "PK02");
            for (Qt::Key key : c.keys) QTest::keyClick(focus(), key);
        });
        QTest::keyClick(w->vkbtnHemoPckge, Qt::Key_Space);
        ASSERT_TRUE(answered(picker));
        expectEditorInTheEntryRow();
        const int entry = w->mshflexEntry->Rows() - 1;
        if (c.takes) {
            ASSERT_EQ(entry, int(std::size(kTaken)) + 1);
            for (int r = 1; r < entry; ++r) {
                SCOPED_TRACE(r);
                const auto& t = kTaken[r - 1];
                EXPECT_EQ(cell(r, 1), "LB");
                EXPECT_EQ(cell(r, 2), t.item);
                EXPECT_EQ(cell(r, 5), t.quantity);
                EXPECT_EQ(text::Money::fromText(cell(r, 7)), text::Money::fromText(t.amount));
                EXPECT_EQ(cell(r, 10), "PK02");
            }
            EXPECT_EQ(w->txtTotal->text(), "600.00");
            EXPECT_EQ(w->txtPackageID->text().trimmed(), "PK02") << "Accept keeps the code";
        } else {
            EXPECT_EQ(entry, 1) << "nothing written";
            EXPECT_EQ(w->txtTotal->text(), "0.00");
            EXPECT_EQ(w->txtPackageID->text(), "") << "every exit blanks the code";
        }
        QTest::keyClicks(focus(), QStringLiteral("CS"));
        EXPECT_EQ(w->txtEntry->text(), "CS");
        QTest::keyClick(focus(), Qt::Key_Return);
        EXPECT_EQ(cell(entry, 1), "CS") << "the next Dept.Code took the keys";
        EXPECT_EQ(w->mshflexEntry->Col(), 2) << "and the line goes on to its item";
    }
}

} // namespace

namespace {

// A doctor's fee typed "-5" where the caret stands after the doctor: the minus is
// refused as typed, and the first Enter takes nothing but says what was refused
// and what shows; a save meanwhile stops at the same word and writes nothing. The
// next Enter takes the "5" shown, and the charge saved is the fee the grid shows.
TEST_F(ChargeWindowByHand, AFeeTypedWithAMinusIsNotTakenUnsaidAndIsSavedAsTheGridShowsIt) {
    const auto focus = [] { return QApplication::focusWidget(); };
    const QString tip = QStringLiteral("Unit Price did not take \"-\": press Enter again to enter \"5\", or correct it.");
    const auto charged = [this] { return db.scalar("select count(*) from Hemodialysis..tbKidneyCharges").toInt(); };
    const int before = charged();
    QTest::mouseClick(w->txtEntry, Qt::LeftButton);
    typeEnter(QStringLiteral("MD"));
    typeEnter(QStringLiteral("D0101"));
    ASSERT_EQ(cell(1, 2), "D0101");
    ASSERT_EQ(w->mshflexEntry->Col(), 4) << "the fee is typed where the caret stands";
    ASSERT_EQ(w->lblMessage->text(), kAmountPrompt);

    QTest::keyClicks(focus(), QStringLiteral("-5"));
    EXPECT_EQ(w->txtEntry->text(), "5");
    ui::takeLastRefusal();
    QTest::keyClick(focus(), Qt::Key_Return);
    EXPECT_EQ(ui::takeLastRefusal(), tip);
    EXPECT_EQ(w->mshflexEntry->Row(), 1);
    EXPECT_EQ(w->mshflexEntry->Col(), 4) << "the caret stays on the fee";
    EXPECT_EQ(cell(1, 6), "0") << "no fee taken";
    EXPECT_EQ(cell(1, 7), "0");
    EXPECT_EQ(w->txtTotal->text(), "0.00");

    // Typed again, and Alt+S instead of Enter: the save says the same and asks for nobody.
    w->txtEntry->selectAll();
    QTest::keyClicks(focus(), QStringLiteral("-5"));
    {
        testsupport::ModalAnswers nothingOpens(1000);   // a validation asked for fails the test by its title
        QTest::keyClick(focus(), Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(ui::takeLastRefusal(), tip);
    }
    EXPECT_EQ(charged(), before);
    EXPECT_EQ(cell(1, 6), "0");
    EXPECT_EQ(w->txtEntry->text(), "5");

    // Enter now takes what shows, as the word said: the grid's fee is 5, and so is the charge saved.
    QTest::keyClick(focus(), Qt::Key_Return);
    ASSERT_EQ(cell(1, 6), "5");
    const text::Money shown = text::Money::fromText(cell(1, 7));
    EXPECT_EQ(shown, text::Money::fromText("5"));
    EXPECT_EQ(w->txtTotal->text(), "5.00");
    {
        testsupport::ModalAnswers road;
        road.validate(QStringLiteral("1002"), QStringLiteral("nurse2"));
        QTest::keyClick(focus(), Qt::Key_S, Qt::AltModifier);
        ASSERT_TRUE(answered(road));
    }
    const db::Recordset saved =
        db.query("select ItemID, Quantity, Amount from Hemodialysis..tbKidneyCharges where RefNum = ?",
                 {session::state().PostingReferenceNum});
    ASSERT_EQ(saved.RecordCount(), 1);
    EXPECT_EQ(saved.text("ItemID"), "D0101");
    EXPECT_EQ(saved.number("Quantity"), 1);
    EXPECT_EQ(text::Money::fromDouble(saved.number("Amount")), shown);
}

// Two cells of a sheet pasted into the open cell by every road: refused whole in
// words, the cell keeping what it held.
void expectTwoCellsRefused(QLineEdit* editor, const QString& pasted, const QString& held) {
    const QString oneValue = QStringLiteral(
        "This box takes one value on one line: what was pasted holds a line break or a tab, so none of it was taken.");
    EXPECT_EQ(editor->text(), held);
    for (testsupport::Road road : testsupport::pasteRoads(editor)) {
        SCOPED_TRACE(testsupport::roadName(road).toStdString());
        editor->selectAll();
        ui::takeLastRefusal();
        testsupport::give(editor, road, pasted);
        EXPECT_EQ(editor->text(), held);
        EXPECT_EQ(ui::takeLastRefusal(), oneValue);
        EXPECT_EQ(testsupport::toldBeside(), oneValue) << "said beside the cell";
    }
}

// A doctor's fee copied with the next cell of a sheet is refused whole in words,
// by every road; the fee copied alone is taken, and is the line's price.
TEST_F(ChargeWindowByHand, APastedFeeIsOneCellsValueNeverTwoCellsJoined) {
    QTest::mouseClick(w->txtEntry, Qt::LeftButton);
    typeEnter(QStringLiteral("MD"));
    typeEnter(QStringLiteral("D0101"));
    ASSERT_EQ(w->mshflexEntry->Col(), 4) << "the fee is typed where the caret stands";
    expectTwoCellsRefused(w->txtEntry, QStringLiteral("1500\t2000"), QString());
    w->txtEntry->selectAll();
    testsupport::give(w->txtEntry, testsupport::Road::CtrlV, QStringLiteral("1500\r\n"));
    EXPECT_EQ(w->txtEntry->text(), "1500");
    typeEnter();
    EXPECT_EQ(cell(1, 6), "1500");
    EXPECT_EQ(cell(1, 7), "1500");
}

// Two cells copied from a sheet ("3", a line break, "4") and pasted into Quantity, by
// every road, are refused whole in words: the cell keeps what it held, never 34.
// One cell copied ("3" and its line end) is 3, and 3 is what the save stores.
TEST_F(ChargeWindowByHand, APastedQuantityIsOneCellsValueNeverTwoCellsJoined) {
    db.exec("update Inventory..tbinvent set OnHand = 100");
    QTest::mouseClick(w->txtEntry, Qt::LeftButton);
    typeEnter(QStringLiteral("CS"));
    typeEnter(QStringLiteral("21004"));
    typeEnter();   // no dosage for a supply
    ASSERT_EQ(w->mshflexEntry->Col(), 5);
    ASSERT_EQ(w->lblMessage->text(), kQuantityPrompt);
    expectTwoCellsRefused(w->txtEntry, QStringLiteral("3\n4"), QStringLiteral("1"));   // the look-up's quantity
    EXPECT_EQ(w->mshflexEntry->Col(), 5);
    w->txtEntry->selectAll();
    testsupport::give(w->txtEntry, testsupport::Road::CtrlV, QStringLiteral("3\r\n"));
    EXPECT_EQ(w->txtEntry->text(), "3");
    EXPECT_EQ(ui::takeLastRefusal(), QString());
    typeEnter();
    EXPECT_EQ(cell(1, 5), "3");
    const double price = text::Val(cell(1, 6));
    EXPECT_EQ(text::Val(cell(1, 7)), 3 * price);
    {
        testsupport::ModalAnswers road;
        road.validate(QStringLiteral("1002"), QStringLiteral("nurse2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        ASSERT_TRUE(answered(road));
    }
    // A supply is issued from stock: its stock card holds the line.
    const db::Recordset saved =
        db.query("select ItemID, Quantity, Amount from Inventory..tbInvStockCard where RefNum = ?",
                 {session::state().PostingReferenceNum});
    ASSERT_EQ(saved.RecordCount(), 1);
    EXPECT_EQ(saved.text("ItemID"), "21004");
    EXPECT_EQ(saved.number("Quantity"), 3);
    EXPECT_EQ(saved.number("Amount"), 3 * price);
}

// A dosage sets the line's quantity (BID: twice a day), and the amount with it: the
// amount of the units it names, as a quantity typed gives it, also where the nurse
// goes back to a line's dosage and changes it.
TEST_F(ChargeWindowByHand, ADosageChangedChargesTheUnitsItNames) {
    db.exec("update Inventory..tbinvent set OnHand = 100");
    QTest::mouseClick(w->txtEntry, Qt::LeftButton);
    typeEnter(QStringLiteral("PH"));
    typeEnter(QStringLiteral("20001"));
    typeEnter(QStringLiteral("OD"));
    ASSERT_EQ(cell(1, 5), "1") << "once a day";
    typeEnter();
    const double price = text::Val(cell(1, 6));
    ASSERT_GT(price, 0);
    ASSERT_EQ(text::Val(cell(1, 7)), price);
    clickCell(1, 4);
    ASSERT_EQ(w->mshflexEntry->Col(), 4);
    w->txtEntry->selectAll();
    typeEnter(QStringLiteral("BID"));
    EXPECT_EQ(cell(1, 4), "BID");
    EXPECT_EQ(cell(1, 5), "2") << "twice a day";
    EXPECT_EQ(text::Val(cell(1, 7)), 2 * price) << "the amount of the two units";
}

} // namespace

namespace {

// A save that would post no line says so before anyone is asked for an access code
// (a validation dialog opening fails the road by its title), from Save as from
// Print/Save: a doctor's fee of 0 or left blank, and a line of any kind whose amount
// is zero or blank. Nothing is written and every line stays as typed.
TEST_F(ChargeWindowByHand, ASaveThatWouldPostNoLineIsToldBeforeTheAccessCode) {
    const auto doctorChosen = [this] {
        QTest::mouseClick(w->txtEntry, Qt::LeftButton);
        typeEnter(QStringLiteral("MD"));
        typeEnter(QStringLiteral("D0101"));
        ASSERT_EQ(w->mshflexEntry->Col(), 4) << "the fee is typed where the caret stands";
    };
    const auto appended = [this](QList<charging::ChargeLine> lines) {
        return [this, lines] { charging::appendLines(*w->mshflexEntry, lines); };
    };
    const struct {
        const char* why;
        std::function<void()> type;
        const char* named;   // the lines the message names
    } kCases[] = {
        {"a doctor's fee of 0",
         [&] {
             doctorChosen();
             testsupport::ModalAnswers road;
             road.click(QStringLiteral("Quantity should be greater than Zero!"), QStringLiteral("OK"));
             typeEnter(QStringLiteral("0"));
             ASSERT_TRUE(answered(road));
         },
         "MD D0101"},
        {"a doctor's fee left blank", doctorChosen, "MD D0101"},
        {"a doctor's line at 0", appended({chargetest::line("MD", "D0102", "1", "0", "0")}), "MD D0102"},
        {"a service at 0", appended({chargetest::line("HD", "HD001", "1", "0", "0", "N")}), "HD HD001"},
        {"a supply at 0", appended({chargetest::line("CS", "21003", "2", "0", "0", "N")}), "CS 21003"},
        {"the unit's package at 0", appended({chargetest::line("HDPKG01", "PK01", "1", "0", "0")}), "HDPKG01 PK01"},
        {"a discount of 0", appended({chargetest::line("SM", "SM", "1", "0", "0")}), "SM SM"},
        {"a blank amount above one of 0",
         appended({chargetest::line("HD", "HD001", "1", "3500", "", "N"), chargetest::line("LB", "LB10", "1", "0", "0")}),
         "HD HD001, LB LB10"},
    };
    const auto charged = [this] { return db.scalar("select count(*) from Hemodialysis..tbKidneyCharges").toInt(); };
    const QVariant counter = db.scalar("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip");
    const int before = charged();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        w->Form_Load();
        c.type();
        if (HasFatalFailure()) return;
        const QString told = QStringLiteral("No charge was saved: no line is complete (%1).").arg(QLatin1String(c.named));
        const QString firstItem = cell(1, 2);
        for (QPushButton* save : {w->vkCommand1[0], w->vkCommand1[5]}) {
            SCOPED_TRACE(save->text().toStdString());
            testsupport::ModalAnswers road;
            road.click(told, QStringLiteral("OK"));
            click(save);
            ASSERT_TRUE(answered(road));
            EXPECT_EQ(road.answered(), QStringList{told});
        }
        EXPECT_EQ(cell(1, 2), firstItem) << "the lines stay";
    }
    EXPECT_EQ(charged(), before);
    EXPECT_EQ(db.scalar("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip"), counter) << "no slip drawn";
}

// The server goes away under the charge window: the list of charges entered and a
// package clicked again are refused in words, and the three lists keep their rows;
// once it is back the next refresh reads without a word.
TEST_F(ChargeWindowAtWork, AReadRefusedByALostServerLeavesTheChargeListsAsTheyWere) {
    postPackageLine();
    ASSERT_FALSE(session::state().PostingReferenceNum.isEmpty());
    w->SSTab1->setCurrentIndex(1);
    testsupport::clickCell(w->mshflexPackage, 1, 2);
    ASSERT_EQ(w->mshflexPackageList->TextMatrix(1, 2), "PK01");
    ui::FlexGrid* const grids[] = {w->mshflexList, w->mshflexPackage, w->mshflexPackageList};
    std::vector<QStringList> before;
    for (ui::FlexGrid* g : grids) before.push_back(testsupport::gridCells(*g));
    ASSERT_GT(before[0].size(), 2);

    testsupport::LostServer away(db);
    ASSERT_TRUE(away.away());
    const struct { const char* action; std::function<void()> run; } kReads[] = {
        {"List of Charges Entered", [&] { click(w->vkCommand1[3]); }},
        {"the package clicked again", [&] { testsupport::clickCell(w->mshflexPackage, 1, 2); }},
    };
    for (const auto& read : kReads) {
        SCOPED_TRACE(read.action);
        testsupport::RealMessageBoxes real;
        testsupport::ClickWhenShown refused{away.readRefusal(), "OK"};
        read.run();
        ASSERT_TRUE(QTest::qWaitFor([&refused] { return refused.done(); }, 10000));
        EXPECT_EQ(refused.answered(), QStringList{away.readRefusal()});
        for (size_t i = 0; i < std::size(grids); ++i) {
            EXPECT_EQ(testsupport::gridCells(*grids[i]), before[i]) << grids[i]->objectName().toStdString();
            EXPECT_TRUE(grids[i]->isEnabled()) << grids[i]->objectName().toStdString();
        }
    }

    away.back();
    ui::MsgBoxScript boxes;
    click(w->vkCommand1[3]);
    EXPECT_TRUE(testsupport::prompts(boxes).isEmpty()) << testsupport::prompts(boxes).join('\n').toStdString();
    EXPECT_EQ(testsupport::gridCells(*w->mshflexList), before[0]);
}

// The server goes away as a line is typed: the department code's look-up on Enter
// is refused in words, the code stays typed in its cell's editor, and once the server
// is back Enter goes on from it. (An exception let out of the key's handler would
// reach the event loop, which fails the test; in the program it ended it.)
TEST_F(ChargeWindowAtWork, ACodeLookedUpWhileTheServerIsAwayIsRefusedInWordsAndStaysTyped) {
    testsupport::LostServer away(db);
    ASSERT_TRUE(away.away());
    {
        testsupport::RealMessageBoxes real;
        testsupport::ClickWhenShown refused{away.readRefusal(), "OK"};
        typeEnter("CS");
        ASSERT_TRUE(QTest::qWaitFor([&refused] { return refused.done(); }, 10000));
    }
    EXPECT_TRUE(w->txtEntry->isVisible());
    EXPECT_EQ(w->txtEntry->text(), "CS");
    EXPECT_EQ(w->mshflexEntry->Col(), 1);

    away.back();
    typeEnter();
    EXPECT_EQ(cell(1, 1), "CS");
    EXPECT_EQ(w->mshflexEntry->Col(), 2);
}

// Post Charge opened by the signed-in nurse on 240101B: each activation of the
// window reads her cancel right.
struct ChargeWindowOfTheNurse : ::testing::Test {
    testsupport::SessionDb db;
    testsupport::ComponentOnTestDb component{db};
    std::unique_ptr<frmCharge> w;

    void SetUp() override {
        db.seedDemo();
        ASSERT_TRUE(testsupport::signInDemoNurse(QDateTime(QDate(2024, 5, 8), QTime(10, 0))));
        auto& s = session::state();
        s.ChargeIdNum = "240101B";
        s.ChargeHospNum = "00012345";
        w = std::make_unique<frmCharge>("O", "240101B");
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
};

// With the server away, a message over Post Charge gives the window its activation
// back as it closes, and the activation reads the cancel right: its refusal leaves the
// button as it was, unsaid (the cancellation reads the right itself), and the window
// is left active with no message over it, never one message after another.
TEST_F(ChargeWindowOfTheNurse, TheServerAwayIsToldOnceNotAtEveryActivation) {
    testsupport::LostServer away(db);
    ASSERT_TRUE(away.away());
    testsupport::RealMessageBoxes real;
    {
        testsupport::ModalAnswers road;
        road.click(QStringLiteral("Row cannot be deleted because there are no entries yet."), QStringLiteral("OK"));
        click(w->vkCommand1[8]);   // "&Delete" with no line typed
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000)) << road.answered().join(" | ").toStdString();
    }
    // (The window is modal itself, as its opener shows it.)
    const auto nothingOver = [this] { return QApplication::activeModalWidget() == w.get() || !QApplication::activeModalWidget(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->isActiveWindow() && nothingOver(); }, 5000))
        << testsupport::modalText(QApplication::activeModalWidget()).toStdString();
}

// The round trips to the server that Post Charge's opening (what its grid's cells
// take and what it shows), a line typed (its department, item, dosage and
// quantity) and a one-line save may take, the save from Save to the window ready
// for the next slip (the access validation, the posting, the lists read again
// and the login's remarks included): a workstation a network away waits for
// each. Counted once the workstation has saved on its tables (the first save of
// a run also reads what they declare). The save counts 6 (the bill's check before
// the validation, the validation, the stay's reads with the transaction's start,
// the numbers, the writes with the commit, the lists read again), whatever its lines.
constexpr quint64 kOpenedRoundTrips = 3, kLineTypedRoundTrips = 7, kOneLineSaveRoundTrips = 6;

using ChargeWindowOverTheNetwork = testsupport::OverTheNetwork<ChargeWindowByHand>;

TEST_F(ChargeWindowOverTheNetwork, OpeningALineTypedAndAOneLineSaveTakeAFewRoundTrips) {

    const auto charged = [this] {
        return db.scalar("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '240101B'").toInt();
    };
    const auto save = [this] {
        testsupport::ModalAnswers road;
        road.validate(QStringLiteral("1002"), QStringLiteral("nurse2"));
        click(w->vkCommand1[0]);
        return answered(road);
    };
    typeLine(QStringLiteral("HD001"));
    ASSERT_TRUE(save());
    network->relay().resetRoundTrips();
    EXPECT_EQ(frmCharge("O", "240101B").txtDoctorID->text(), "D0101");
    EXPECT_LE(network->relay().roundTrips(), kOpenedRoundTrips);
    const int before = charged();
    network->relay().resetRoundTrips();
    typeLine(QStringLiteral("HD003"));
    EXPECT_LE(network->relay().roundTrips(), kLineTypedRoundTrips);
    network->relay().resetRoundTrips();
    ASSERT_TRUE(save());
    EXPECT_LE(network->relay().roundTrips(), kOneLineSaveRoundTrips);
    EXPECT_EQ(charged(), before + 1);
    EXPECT_EQ(w->mshflexEntry->Rows(), 2) << "the window is ready for the next slip";

    // Twenty lines take no more: nothing of the save waits on the server line by line.
    // (A supply or a medicine is charged once on a slip.)
    db.exec("update Inventory..tbinvent set OnHand = 1000");
    const struct { const char* dept, *item, *dosage; } kLines[] = {
        {"CS", "21001", ""}, {"CS", "21002", ""}, {"CS", "21003", ""}, {"CS", "21004", ""}, {"CS", "21005", ""},
        {"PH", "20001", "OD"}, {"PH", "20002", "OD"}, {"LB", "LB40", ""}, {"PH", "20004", "OD"}, {"PH", "20005", "OD"},
        {"HD", "HD001", ""}, {"HD", "HD003", ""}, {"LB", "LB10", ""}, {"LB", "LB20", ""}, {"LB", "LB21", ""},
        {"LB", "LB30", ""}, {"XR", "XR001", ""}, {"XR", "XR002", ""}, {"PA", "PA001", ""}, {"PA", "PA002", ""}};
    for (const auto& l : kLines) {
        typeEnter(QLatin1String(l.dept));
        typeEnter(QLatin1String(l.item));
        typeEnter(QLatin1String(l.dosage));
        typeEnter(QStringLiteral("1"));
    }
    ASSERT_EQ(w->mshflexEntry->Rows(), int(std::size(kLines)) + 2) << "every line typed";
    const QString slipBefore = session::state().PostingReferenceNum;
    network->relay().resetRoundTrips();
    ASSERT_TRUE(save());
    EXPECT_LE(network->relay().roundTrips(), kOneLineSaveRoundTrips);
    EXPECT_NE(session::state().PostingReferenceNum, slipBefore) << "a new slip was posted";
    EXPECT_EQ(w->mshflexEntry->Rows(), 2) << "the window is ready for the next slip";
}

// The receivable entry moves the lists to another stay: when that stay's read
// fails, nothing of the last stay is left in them.
struct ChargeListsOfAStay : frmCharge {
    using frmCharge::frmCharge;
    using frmCharge::loadEnteredCharges;
};

TEST_F(ChargeWindowTest, AnotherStaysFailedReadLeavesNoLineOfTheLastStay) {
    ChargeListsOfAStay lists("O", "240101B");
    ASSERT_EQ(lists.mshflexList->TextMatrix(1, 2), "HD001");
    lists.txtIDnum->setText("245001");
    lists.txtHospNum->setText("00012349");
    {
        testsupport::LostServer away(db);
        ASSERT_TRUE(away.away());
        EXPECT_THROW(lists.loadEnteredCharges(), db::Error);
    }
    for (ui::FlexGrid* g : {lists.mshflexList, lists.mshflexPackage, lists.mshflexPackageList}) {
        SCOPED_TRACE(g->objectName().toStdString());
        EXPECT_EQ(g->Rows(), 2);
        for (int c = 1; c < g->Cols(); ++c) EXPECT_EQ(g->TextMatrix(1, c), "") << "column " << c;
    }
}

} // namespace
