// Every pick list and look-up of the program, typed as people type: a code typed
// in full takes its own entry, a part of one opens the list on its first match,
// and a list opened on nothing typed offers no entry to the next Enter.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

#include "charging/clsRevenueCode.h"
#include "charging/frmSpecimenEntry.h"
#include "patients/clsOutpatientSearch.h"
#include "patients/frmSearcher.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/components/Dextrel_ICDCodeSearch.h"
#include "platform/components/Quillop_clsListDrugs.h"
#include "platform/components/Zembrook_clsListGeneric.h"
#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "session/Session.h"
#include "session/SharedComponents.h"
#include "support/ModalAnswers.h"
#include "support/SessionDb.h"
#include "support/SignIn.h"
#include "support/WidgetDriver.h"

using namespace testsupport;

namespace {

const QDateTime kPickedAt(QDate(2024, 5, 7), QTime(10, 30));

db::Connection* pickConnection() { return &session::db(); }

// The code in the list's highlighted row; "" when no row is highlighted.
std::function<QString(QWidget*)> highlightedIn(const char* grid, int column) {
    return [grid, column](QWidget* list) {
        auto* g = find<ui::FlexGrid>(list, QLatin1String(grid));
        return g->Row() >= 1 ? g->TextMatrix(g->Row(), column).trimmed() : QString();
    };
}

// Enter where the focus is, as many times as the list needs to take its entry.
std::function<void(QWidget*)> enterAtFocus(int times = 1) {
    return [times](QWidget* list) {
        for (int i = 0; i < times; ++i) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : list, Qt::Key_Return);
        }
    };
}

// Enter where the focus is while the list is open, at most `times` times: a text
// typed in full takes its entry at the first, a part goes to the list at the first.
std::function<void(QWidget*)> enterWhileOpen(int times) {
    return [times](QWidget* list) {
        QPointer<QWidget> open(list);
        for (int i = 0; i < times && open && open->isVisible(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : list, Qt::Key_Return);
        }
    };
}

QString codeSearch(const QString& typed, int list) {
    Brenmark::clsCodeSearch& search = session::CodeSearch();
    return search.SearchListing(typed, list) ? search.record(list).ResultCode() : QString();
}

struct PickList {
    const char* what;
    const char* listTitle;            // the list window's title
    const char* searchBox;            // the list's own box the text is typed into; null: typed before it opens
    bool fullOpensList;               // a code typed in full opens the list on it rather than taking it at once
    const char* full;
    const char* fullTaken;
    const char* part;
    const char* partTaken;
    std::function<QString(const QString& typed)> open;   // opens the look-up as its window does: the code taken
    std::function<QString(QWidget*)> highlighted;
    std::function<void(QWidget*)> enter;
};

const std::vector<PickList>& pickLists() {
    static const std::vector<PickList> lists = {
        {"doctors", "Doctor", nullptr, false, "D0102", "D0102", "P", "PU001",
         [](const QString& t) { return codeSearch(t, 1); }, highlightedIn("grdCodes", 0), enterAtFocus()},
        {"diets", "Diet", nullptr, false, "dt03", "DT03", "DT", "DT02",
         [](const QString& t) { return codeSearch(t, 6); }, highlightedIn("grdCodes", 0), enterAtFocus()},
        {"dosages", "Dosage", nullptr, false, "TID", "TID", "T", "TID",
         [](const QString& t) { return codeSearch(t, 16); }, highlightedIn("grdCodes", 0), enterAtFocus()},
        {"supplies by brand name", "Medicines and Supplies", nullptr, false, "21003", "21003", "2100", "21005",
         [](const QString& t) { return Quillop::clsListDrugs(pickConnection).ShowList(t, false, QStringLiteral("21")); },
         highlightedIn("grdCodes", 0), enterAtFocus()},
        {"medicines by generic name", "Generic Names", nullptr, false, "20003", "20003", "2000", "20005",
         [](const QString& t) { return Zembrook::clsListGeneric(pickConnection).ShowList(t, false, QStringLiteral("20")); },
         highlightedIn("grdCodes", 0), enterAtFocus()},
        {"revenue codes", "Revenue Codes", nullptr, false, "ph", "PH", "P", "PH",
         [](const QString& t) {
             clsRevenueCode revenue;
             return revenue.ValidateRevenue(t) ? revenue.RevenueID() : QString();
         },
         highlightedIn("grdDispWindow", 2), enterAtFocus()},
        {"departments", "Departments", nullptr, false, "LB", "LB", "C", "CS",
         [](const QString& t) {
             clsDepartmentCode department;
             return department.ValidateDepartment(t) ? department.RevenueID() : QString();
         },
         highlightedIn("grdDispWindow", 2), enterAtFocus()},
        {"registrations", "Registered Outpatients", nullptr, false, "240102B", "240102B", "24010", "240101B",
         [](const QString& t) {
             clsOutpatientSearch& search = SharedOutpatientSearch();
             return search.ValidatePatient(t) ? search.IDNumber() : QString();
         },
         highlightedIn("grdTable", 1),
         // Enter in the search box searches again: Enter is pressed in the list.
         [](QWidget* list) {
             auto* grid = find<ui::FlexGrid>(list, "grdTable");
             grid->setFocus(Qt::TabFocusReason);
             QTest::keyClick(grid, Qt::Key_Return);
         }},
        {"specimens", "Specimen Entry", "txtSpecimen", true, "SERUM", "SR", "w", "WB",
         [](const QString&) {
             frmSpecimenEntry w;
             w.ItemID = QStringLiteral("LB20X");
             w.LoadData();
             w.exec();
             return session::state().SpecimenValue;
         },
         highlightedIn("grdSpecimen", 0), enterAtFocus()},
        {"diagnoses", "Diagnosis Codes", "txtSearch", true, "I10", "I10", "N18", "N18.4",
         [](const QString&) {
             Dextrel::ICDCodeSearch search(pickConnection);
             return search.ValidateICDCode() ? search.ICDCode : QString();
         },
         highlightedIn("grdCodes", 0), enterAtFocus(2)},
        {"dialysis machines", "Search Ultra Exam", "txtSearchStr", true, "GAMBRO AK 96 - SPARE", "HD-06", "NIPRO",
         "HD-03",
         [](const QString&) {
             session::state().SearcherText.clear();
             frmSearcher searcher;
             searcher.exec();
             return searcher.Valid() ? searcher.Code() : QString();
         },
         highlightedIn("grdDispWindow", 1), enterWhileOpen(2)},
    };
    return lists;
}

struct TypedPicks : ::testing::Test {
    SessionDb db;
    std::unique_ptr<ComponentOnTestDb> component;

    TypedPicks() {
        db.seedDemo();
        component = std::make_unique<ComponentOnTestDb>(db);
        session::state().UnitStationID = QStringLiteral("HD");
    }
    void SetUp() override {
        ASSERT_TRUE(signInDemoNurse(kPickedAt));
        // One exam with three specimens, so that the list has a first entry to pass over.
        session::db().exec("insert into Build_File..tbcoLabSpecimenExam (LabExamID, SpecimenID) values "
                           "('LB20X', 'CB'), ('LB20X', 'SR'), ('LB20X', 'WB')");
    }

    // Types the text where the look-up takes it, then Enter; when a list opens it
    // is answered with Enter (and closed with Escape if Enter left it open).
    // Returns the entry taken and, through `highlighted`, the one the list offered.
    static QString pick(const PickList& p, const QString& typed, bool listOpens, QString* highlighted) {
        ModalAnswers road(5000);
        if (listOpens)
            road.drive(QLatin1String(p.listTitle), [&](QWidget* list) {
                QPointer<QWidget> open(list);
                if (p.searchBox) typeText(find<QLineEdit>(list, QLatin1String(p.searchBox)), typed);
                *highlighted = p.highlighted(list);
                p.enter(list);
                if (open && open->isVisible()) QTest::keyClick(open, Qt::Key_Escape);
            });
        const QString taken = p.open(typed);
        EXPECT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 5000));
        return taken;
    }
};

} // namespace

TEST_F(TypedPicks, ACodeTypedInFullTakesItsEntryAndAPartOpensTheListOnItsFirstMatch) {
    for (const PickList& p : pickLists()) {
        SCOPED_TRACE(p.what);
        QString offered;
        EXPECT_EQ(pick(p, QLatin1String(p.full), p.fullOpensList, &offered), p.fullTaken);
        if (p.fullOpensList) {
            EXPECT_EQ(offered, p.fullTaken) << "the list opens on the code typed";
        }

        offered.clear();
        EXPECT_EQ(pick(p, QLatin1String(p.part), true, &offered), p.partTaken);
        EXPECT_EQ(offered, p.partTaken) << "the list opens on the first entry the text begins";

        offered = QStringLiteral("?");
        EXPECT_EQ(pick(p, QString(), true, &offered), "") << "Enter on a list opened on nothing takes nothing";
        EXPECT_EQ(offered, "") << "no entry is highlighted";
    }
}
