// What each box and grid cell takes against what its column holds, the lengths
// read from the database's own catalogue: none takes more than the save could
// store, and none has a length of its own beside its column's.
#include <QDialog>
#include <QLineEdit>

#include <array>

#include <gtest/gtest.h>

#include "AllWindows.h"
#include "platform/db/DeclaredLengths.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "support/SessionDb.h"

namespace {

bool takesTyping(const QLineEdit* box) { return box->isVisibleTo(box->window()) && box->isEnabled() && !box->isReadOnly(); }

// What is wrong with a box or cell taking `takes` characters (0 any number)
// into `column` ("Db..table.Column"), by the database's own declaration; empty when nothing.
QString longerThanColumn(const QString& what, int takes, const QString& column) {
    const qsizetype dot = column.lastIndexOf(u'.');
    const int holds = db::declaredLengths(session::db(), column.left(dot)).value(column.mid(dot + 1).toLower(), 0);
    if (holds <= 0 || (takes > 0 && takes <= holds)) return {};
    return QStringLiteral("%1 takes %2 characters where %3 holds %4")
        .arg(what, takes > 0 ? QString::number(takes) : QStringLiteral("any number of"), column)
        .arg(holds);
}

// A box fitted to a column must take no more than the column declares (and stop
// somewhere when it declares a length); a box that takes typing with a length
// but no column has a length written by hand.
QStringList lengthFaults(QWidget* window, const QString& name, int* fitted = nullptr) {
    QStringList faults;
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        if (!box->inputMask().isEmpty()) continue;   // a date or time: its mask is its length
        // A grid's floating editor takes the length its grid gives the cell being edited.
        bool inGrid = false;
        for (QWidget* p = box->parentWidget(); p && p != window && !inGrid; p = p->parentWidget())
            inGrid = qobject_cast<ui::FlexGrid*>(p) != nullptr;
        if (inGrid) continue;
        const QString column = ui::storedColumn(box);
        const int takes = ui::maxCharacters(box);
        if (column.isEmpty()) {
            if (takes > 0 && takesTyping(box))
                faults << QStringLiteral("%1: %2 takes %3 characters, a length not read from a column")
                              .arg(name, box->objectName()).arg(takes);
            continue;
        }
        if (fitted) ++*fitted;
        if (const QString fault = longerThanColumn(box->objectName(), takes, column); !fault.isEmpty())
            faults << name + QStringLiteral(": ") + fault;
    }
    // A grid's cells, column by column, as its editor takes them.
    for (ui::FlexGrid* grid : window->findChildren<ui::FlexGrid*>()) {
        for (int col = 0; col < grid->Cols(); ++col) {
            const QString cell = QStringLiteral("%1 column %2 (%3)")
                                     .arg(grid->objectName())
                                     .arg(col)
                                     .arg(grid->Rows() > 0 ? grid->TextMatrix(0, col).trimmed() : QString());
            const QString column = ui::storedColumn(grid, col);
            const int takes = ui::cellLength(grid, col);
            if (column.isEmpty()) {
                if (takes > 0)
                    faults << QStringLiteral("%1: %2 takes %3 characters, a length not read from a column")
                                  .arg(name, cell)
                                  .arg(takes);
                continue;
            }
            if (fitted) ++*fitted;
            // A cell that also takes another kind of code (a package's in Dept.Code) stops at that code's length.
            const QString also = ui::alsoTakenColumn(grid, col);
            if (!also.isEmpty() && longerThanColumn(cell, takes, also).isEmpty()) continue;
            if (const QString fault = longerThanColumn(cell, takes, column); !fault.isEmpty())
                faults << name + QStringLiteral(": ") + fault;
        }
    }
    return faults;
}

// The check itself, on a small window of boxes stored in the patient master.
TEST(BoxLengths, TheCheckFindsABoxLongerThanItsColumnAndALengthWrittenByHand) {
    testsupport::SessionDb db;
    const struct {
        const char* why;
        std::function<void(QLineEdit*)> set;
        const char* fault;   // "" for none
    } kCases[] = {
        {"fitted to its column", [](QLineEdit* b) { ui::fitToColumns(session::db(), "Patient_Data..tbMaster", {{b, "LastName"}}); },
         ""},
        {"shorter than its column, as its design gives",
         [](QLineEdit* b) { ui::fitToColumns(session::db(), "Patient_Data..tbMaster", {{b, "Telnum", 12}}); }, ""},
        {"longer than its column",
         [](QLineEdit* b) {
             ui::fitToColumns(session::db(), "Patient_Data..tbMaster", {{b, "LastName"}});
             ui::setMaxCharacters(b, 63);
         },
         "w: txtLastName takes 63 characters where Patient_Data..tbMaster.LastName holds 50"},
        {"no length at all",
         [](QLineEdit* b) {
             ui::fitToColumns(session::db(), "Patient_Data..tbMaster", {{b, "LastName"}});
             ui::setMaxCharacters(b, 0);
         },
         "w: txtLastName takes any number of characters where Patient_Data..tbMaster.LastName holds 50"},
        {"a length written by hand", [](QLineEdit* b) { ui::setMaxCharacters(b, 20); },
         "w: txtLastName takes 20 characters, a length not read from a column"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        QDialog d;
        auto* box = ui::make<QLineEdit>(&d, "txtLastName", 120, 120, 1500, 285);
        c.set(box);
        d.show();
        EXPECT_EQ(lengthFaults(&d, "w").join('\n'), QLatin1String(c.fault));
    }
}

// The check on a small grid whose cells are stored in the patient master.
TEST(BoxLengths, TheCheckFindsACellWithALengthWrittenByHand) {
    testsupport::SessionDb db;
    const struct {
        const char* why;
        std::function<void(ui::FlexGrid*)> set;
        const char* fault;   // "" for none
    } kCases[] = {
        {"fitted to its columns, a shorter length of the design kept",
         [](ui::FlexGrid* g) {
             ui::fitCellsToColumns(session::db(), "Patient_Data..tbMaster", g, {{1, "LastName"}, {2, "Telnum", 12}});
         },
         ""},
        {"a length written by hand", [](ui::FlexGrid* g) { ui::setCellLengths(g, {0, 20}); },
         "w: flxNames column 1 (Last Name) takes 20 characters, a length not read from a column"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        QDialog d;
        auto* grid = ui::make<ui::FlexGrid>(&d, "flxNames", 120, 120, 6000, 2000);
        grid->setFormatString(QStringLiteral("<# |<Last Name |<Telephone "));
        c.set(grid);
        d.show();
        EXPECT_EQ(lengthFaults(&d, "w").join('\n'), QLatin1String(c.fault));
    }
}

// A cell stored in two tables stops where the shorter column does, whichever
// table is fitted first, and the check reads that column.
TEST(BoxLengths, ACellStoredInTwoColumnsTakesTheShorter) {
    testsupport::SessionDb db;
    using Stored = std::pair<const char*, const char*>;   // table, column
    const Stored master{"Patient_Data..tbMaster", "LastName"}, logBook{"Hemodialysis..tbhemodialysisLogbook", "RevenueID"};
    for (const std::array<Stored, 2>& order : {std::array{master, logBook}, std::array{logBook, master}}) {
        SCOPED_TRACE(order[0].first);
        ui::FlexGrid grid;
        grid.setCols(3);
        for (const auto& [table, column] : order)
            ui::fitCellsToColumns(session::db(), QLatin1String(table), &grid, {{1, QLatin1String(column)}});
        EXPECT_EQ(ui::cellLength(&grid, 1), 5);
        EXPECT_EQ(ui::storedColumn(&grid, 1), "Hemodialysis..tbhemodialysisLogbook.RevenueID");
    }
}

// Every window of the program as the demo unit shows it.
TEST(BoxLengths, EveryBoxAndCellOfTheProgramTakesNoMoreThanItsColumnHolds) {
    allwindows::DemoUnit unit;
    QStringList faults;
    int fitted = 0;
    for (const allwindows::Window& w : allwindows::windows())
        w.open(unit, [&](QWidget* window) { faults << lengthFaults(window, QLatin1String(w.name), &fitted); });
    EXPECT_GT(fitted, 0);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join('\n').toStdString();
}

} // namespace
