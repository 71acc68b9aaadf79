// What a posting found stored after its lines were changed since leaves on screen,
// and how it says so.
#include <gtest/gtest.h>

#include "charging/ChargeTestData.h"
#include "charging/StoredCharges.h"

namespace {

using charging::ChargeLine;
using chargetest::line;

// The lines' department, item, quantity and amount: "CS 21004 3 1920".
QStringList shown(const QList<ChargeLine>& lines) {
    QStringList out;
    for (const ChargeLine& l : lines) out << QStringList{l.dept, l.item, l.quantity, l.amount}.join(' ');
    return out;
}

TEST(StoredCharges, OnlyWhatTheSlipDoesNotHoldStaysAndTheWordsSayWhichIsWhich) {
    const ChargeLine a = line("CS", "21004", "3", "640", "1920", "N");
    const ChargeLine b = line("CS", "21001", "1", "500", "500", "N");
    const ChargeLine blank = line("XR", "XR001", "1", "0", "0", "N");   // left out of the posting: incomplete
    const ChargeLine empty;   // the grid's entry row
    const QString slip = QStringLiteral("C12K");
    const QString removedA = QStringLiteral(
        "CS 21004 x 3 (1,920.00), which you removed since: cancel it from the List of Charges Entered to take it back");
    const struct {
        const char* why;
        QList<ChargeLine> sent, now;
        QStringList left;
        QString stored, leftSaid;
    } kCases[] = {
        {"nothing but the entry row added", {a, empty}, {a, empty}, {}, "charge slip C12K: CS 21004 x 3 (1,920.00)", ""},
        {"a line added", {a}, {a, b}, {"CS 21001 1 500"}, "charge slip C12K: CS 21004 x 3 (1,920.00)",
         "CS 21001 x 1 (500.00)"},
        {"a quantity raised: the units added, at the line's price", {a, b}, {line("CS", "21004", "4", "640", "2560", "N"), b},
         {"CS 21004 1 640"}, "charge slip C12K: CS 21004 x 3 (1,920.00); CS 21001 x 1 (500.00)",
         "CS 21004 x 1 (640.00), the units you added to the 3 stored"},
        {"a quantity lowered: stays posted, to be cancelled", {a}, {line("CS", "21004", "2", "640", "1280", "N")}, {},
         "charge slip C12K: CS 21004 x 3 (1,920.00), which you changed to x 2 (1,280.00) since: cancel it from the List "
         "of Charges Entered and charge it again to change it",
         ""},
        {"a stat surcharge added: no units added, stays posted", {a},
         {line("CS", "21004", "3", "640", "2304", "Y")}, {},
         "charge slip C12K: CS 21004 x 3 (1,920.00), which you changed to x 3 (2,304.00) since: cancel it from the "
         "List of Charges Entered and charge it again to change it",
         ""},
        {"a line removed", {a, b}, {b}, {}, "charge slip C12K: " + removedA + "; CS 21001 x 1 (500.00)", ""},
        {"a line the posting left out stays, changed or not", {a, blank}, {a, blank, b},
         {"XR XR001 1 0", "CS 21001 1 500"}, "charge slip C12K: CS 21004 x 3 (1,920.00)",
         "XR XR001 x 1 (0.00); CS 21001 x 1 (500.00)"},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        const charging::StoredSplit split = charging::splitStored(chargetest::visit(), slip, k.sent, k.now);
        EXPECT_EQ(shown(split.left), k.left);
        EXPECT_EQ(split.stored, k.stored);
        EXPECT_EQ(split.leftSaid, k.leftSaid);
    }
}

} // namespace
