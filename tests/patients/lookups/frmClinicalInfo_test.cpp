/*
 * Checks the clinical information window against a small seeded database: one patient with two
 * consultations, and one with a single consultation and no birth date. The window takes its person
 * from session::state().CurrentHospNum, not from an argument, so that field has to be set before
 * the window is opened or LoadCosultation is called. Two tests go through openOn, which copies the
 * modal window's boxes and grid into a Shown value. The last drives a frmClinicalInfo directly, so
 * that the server can be lost between two reads of one window.
 */
#include "patients/frmClinicalInfo.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include "patients/SearchSupport.h"
#include "platform/ui/FlexGrid.h"
#include "session/Session.h"
#include "support/GridCells.h"
#include "support/LostServer.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"

using namespace testsupport;

namespace {

struct ClinicalInfoTest : ::testing::Test {
    SessionDb db;
    ui::MsgBoxScript boxes;

    ClinicalInfoTest() {
        // The age shown hangs on this date: a birth on 1969-02-28 gives 55 on 2024-06-15, the
        // birthday of that year being past.
        db->pinClock(QDateTime(QDate(2024, 6, 15), QTime(9, 0)));
        db.exec("insert into Build_File..tbCoDoctor (DoctorID, LastName, FirstName) values ('D1', 'SANTOS', 'MIGUEL')");
        db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, BirthDate) values "
                "('00000001', 'AQUINO', 'TERESA', '', '1969-02-28'), ('00000002', 'BAUTISTA', 'ELENA', 'SORIANO', null)");
        db.exec("insert into Patient_Data..tbConsultation (HospNum, IdNum, ConsultDate, DoctorID, Complaints, Diagnosis, "
                "Remarks) values "
                "('00000001', '231120B', '2023-11-20 09:30:00', 'D1', 'Leg swelling', 'CKD stage 4', 'For fistula'), "
                "('00000001', '240212B', '2024-02-12 10:00:00', 'D1', 'Follow-up', 'ESRD', 'Start dialysis'), "
                "('00000002', '240115B', '2024-01-15 08:45:00', null, 'Pallor', 'Anemia', '')");
    }

    struct Shown {
        QStringList boxes;
        QStringList firstRow;
        int rows = 0;
    };
    // Opens the window on the hospital number as the master search does and reads it.
    Shown openOn(const QString& hospNum) {
        session::state().CurrentHospNum = hospNum;
        Shown shown;
        // Set before the window is opened, because showClinicalInfo returns only once this lambda
        // has closed the window.
        whenModal([&shown](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Clinical Information");
            for (const char* name : {"txtLastName", "txtFirstName", "txtMiddleName", "txtBirthDate", "txtAge", "txtHospNum"})
                shown.boxes << find<QLineEdit>(w, QString::fromLatin1(name))->text();
            auto* grid = find<ui::FlexGrid>(w, "grdConsultation");
            // Row 0 holds the headings, so a grid of 3 rows counts as 2 consultations.
            shown.rows = grid->Rows() - 1;
            for (int col = 1; col < grid->Cols(); ++col)
                shown.firstRow << grid->TextMatrix(1, col);
            w->close();
        });
        patients::showClinicalInfo(nullptr);
        return shown;
    }
};

} // namespace

TEST_F(ClinicalInfoTest, ShowsThePersonAndTheConsultationsLatestFirst) {
    const Shown shown = openOn(QStringLiteral("00000001"));
    EXPECT_EQ(shown.boxes, QStringList({"AQUINO", "TERESA", "", "2/28/1969", "55", "00000001"}));
    EXPECT_EQ(shown.rows, 2);
    // The 2024-02-12 consultation was inserted after the 2023-11-20 one and still comes first. The
    // doctor's code D1 is shown as the name it stands for.
    EXPECT_EQ(shown.firstRow, QStringList({"02/12/2024 10:00:00 AM", "SANTOS, MIGUEL", "Follow-up", "ESRD", "Start dialysis"}));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ClinicalInfoTest, AnUnknownOrEmptyNumberShowsNobody) {
    const struct { const char* why; const char* hospNum; } kCases[] = {
        {"unknown number", "00000009"},
        {"a last name where the number belongs", "AQUINO"},
        {"a quote", "0'1"},
        {"no number at all", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const Shown shown = openOn(QString::fromLatin1(c.hospNum));
        EXPECT_EQ(shown.boxes.mid(0, 5), QStringList(5, QString()));
        // The number box repeats what was asked for even when nobody is found, so only the first
        // five boxes are expected blank.
        EXPECT_EQ(shown.boxes.value(5), QString::fromLatin1(c.hospNum));
        EXPECT_EQ(shown.rows, 0);
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// The list read again while the server is away keeps the person's consultations;
// read for another person it is emptied first, so none of them stays under him.
TEST_F(ClinicalInfoTest, AFailedReadKeepsThePersonsConsultationsAndNeverShowsThemForAnother) {
    frmClinicalInfo w;
    session::state().CurrentHospNum = QStringLiteral("00000001");
    w.LoadCosultation();
    const QStringList shown = gridCells(*w.grdConsultation);
    ASSERT_EQ(shown.size(), 3);

    LostServer away(db);
    ASSERT_TRUE(away.away());
    EXPECT_THROW(w.LoadCosultation(), db::Error);
    // The same person's rows must outlive the failed read, so they may be replaced only after the
    // new ones have arrived.
    EXPECT_EQ(gridCells(*w.grdConsultation), shown);
    session::state().CurrentHospNum = QStringLiteral("00000002");
    EXPECT_THROW(w.LoadCosultation(), db::Error);
    EXPECT_EQ(w.grdConsultation->Rows(), 1) << "the headings alone";

    away.back();
    w.LoadCosultation();
    ASSERT_EQ(w.grdConsultation->Rows(), 2);
    // Column 4 is the diagnosis; patient 00000002 has one consultation, hence the 2 rows with the
    // headings.
    EXPECT_EQ(w.grdConsultation->TextMatrix(1, 4), "Anemia");
}
