// What each box takes against what its column holds, the lengths read from the
// database's own catalogue: no box takes more than the save could store, and no
// box has a length of its own beside its column's.
#include <QDialog>
#include <QLineEdit>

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
        const qsizetype dot = column.lastIndexOf(u'.');
        const int holds = db::declaredLengths(session::db(), column.left(dot)).value(column.mid(dot + 1).toLower(), 0);
        if (holds > 0 && (takes <= 0 || takes > holds))
            faults << QStringLiteral("%1: %2 takes %3 characters where %4 holds %5")
                          .arg(name, box->objectName(), takes > 0 ? QString::number(takes) : QStringLiteral("any number of"),
                               column)
                          .arg(holds);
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

// Every window of the program as the demo unit shows it.
TEST(BoxLengths, EveryBoxOfTheProgramTakesNoMoreThanItsColumnHolds) {
    allwindows::DemoUnit unit;
    QStringList faults;
    int fitted = 0;
    for (const allwindows::Window& w : allwindows::windows())
        w.open(unit, [&](QWidget* window) { faults << lengthFaults(window, QLatin1String(w.name), &fitted); });
    EXPECT_GT(fitted, 0);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join('\n').toStdString();
}

} // namespace
