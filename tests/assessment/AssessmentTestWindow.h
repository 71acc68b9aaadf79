#pragma once
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "assessment/frmAssessmentEntry.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/ui/EntryGrid.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"

namespace assessmenttest {

// Answers the next access validation as the demo's employee 1002; then runs
// `after` on the modal window that follows, when given.
inline void validateAs1002(std::function<void(QWidget*)> after = {}) {
    testsupport::whenModal([after](QWidget* validation) {
        testsupport::typeText(testsupport::find<QLineEdit>(validation, "txtUserID"), "1002");
        testsupport::pressKey(testsupport::find<QLineEdit>(validation, "txtUserID"), Qt::Key_Return);
        testsupport::typeText(testsupport::find<QLineEdit>(validation, "txtAccessCode"), "nurse2");
        if (after) testsupport::whenModal(after);
        testsupport::pressKey(testsupport::find<QLineEdit>(validation, "txtAccessCode"), Qt::Key_Return);
    });
}

// The demo unit with an assessment window open on a patient, the doctor chosen.
struct AssessmentWindowTest : ::testing::Test {
    testsupport::SessionDb db;
    std::unique_ptr<frmAssessmentEntry> w;
    Brenmark::clsCodeSearch::Picker previousPicker;
    int pick = 0;   // what every pick list answers

    AssessmentWindowTest() {
        db.seedDemo();
        previousPicker = Brenmark::clsCodeSearch::setPicker([this](const QString&, const db::Recordset&) { return pick; });
        session::State& s = session::state();
        s.SignedInEmployeeCode = QStringLiteral("1001");
        s.CurrentHospNum = QStringLiteral("00012345");
        s.AllowZeroOnHand = QStringLiteral("False");
    }
    ~AssessmentWindowTest() override { Brenmark::clsCodeSearch::setPicker(previousPicker); }

    void open(const char* idNum = "240101B", const char* hospNum = "00012345", const char* doctor = "D0101") {
        session::State& s = session::state();
        s.ChargeIdNum = QString::fromLatin1(idNum);
        s.ChargeHospNum = QString::fromLatin1(hospNum);
        w = std::make_unique<frmAssessmentEntry>();
        w->Timer1->stop();
        w->txtDoctorID->setText(QString::fromLatin1(doctor));
        if (*doctor) w->cmdDoctor_Click();
    }
    QString cell(int row, int col) const { return w->grdTable->TextMatrix(row, col); }
    // Types into the entry box and presses Enter; the messages shown.
    QStringList key(const QString& typed) {
        ui::MsgBoxScript boxes{ui::AnswerYes};
        w->txtEntry->setText(typed);
        int code = 13;
        w->entry().keyDown(code);
        return testsupport::prompts(boxes);
    }
    // One line: department, code and quantity.
    QStringList line(const char* dept, const char* code, const char* quantity = "1") {
        QStringList shown = key(QString::fromLatin1(dept));
        shown += key(QString::fromLatin1(code));
        if (w->grdTable->Col() == 5) shown += key(QString::fromLatin1(quantity));
        return shown;
    }
};

} // namespace assessmenttest
