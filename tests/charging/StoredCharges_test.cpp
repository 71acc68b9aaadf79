// What a posting found stored after its lines were changed since leaves on screen,
// and how it says so. Lines are known by their identity, never by their codes.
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

ChargeLine withId(ChargeLine l, qint64 id) {
    l.id = id;
    return l;
}

// What the stored tries hold: each try, the slip it made.
session::StoredWork held(const QList<std::pair<QList<ChargeLine>, QString>>& tries,
                         const charging::ChargeContext& ctx = chargetest::visit()) {
    session::StoredWork w;
    for (const auto& [lines, slip] : tries) {
        w.hold(charging::triedOf(charging::chargeTry(ctx, lines)), slip);
        if (&slip != &tries.back().second) w.keepOnScreen({});   // a charge window keeps no posted line on screen
    }
    return w;
}

TEST(StoredCharges, OnlyWhatTheSlipDoesNotHoldStaysAndTheWordsSayWhichIsWhich) {
    const ChargeLine a = withId(line("CS", "21004", "3", "640", "1920", "N"), 1);
    const ChargeLine b = withId(line("CS", "21001", "1", "500", "500", "N"), 2);
    const ChargeLine blank = withId(line("XR", "XR001", "1", "0", "0", "N"), 3);   // left out of the posting: incomplete
    const ChargeLine empty;   // the grid's entry row
    const QString removedA = QStringLiteral(
        "CS 21004 x 3 (1,920.00), which you removed since: cancel it from the List of Charges Entered to take it back");
    const struct {
        const char* why;
        QList<ChargeLine> sent, now;
        QStringList left;
        QString stored, leftSaid;
    } kCases[] = {
        {"nothing but the entry row added", {a, empty}, {a, empty}, {}, "charge slip C12K: CS 21004 x 3 (1,920.00)", ""},
        {"a line added", {a}, {a, withId(b, 0)}, {"CS 21001 1 500"}, "charge slip C12K: CS 21004 x 3 (1,920.00)",
         "CS 21001 x 1 (500.00)"},
        {"a quantity raised: the units added, at the line's price", {a, b},
         {withId(line("CS", "21004", "4", "640", "2560", "N"), 1), b}, {"CS 21004 1 640"},
         "charge slip C12K: CS 21004 x 3 (1,920.00); CS 21001 x 1 (500.00)",
         "CS 21004 x 1 (640.00), the units you added to the 3 stored"},
        {"a quantity lowered: stays posted, to be cancelled", {a}, {withId(line("CS", "21004", "2", "640", "1280", "N"), 1)},
         {},
         "charge slip C12K: CS 21004 x 3 (1,920.00), which you changed to x 2 (1,280.00) since: cancel it from the List "
         "of Charges Entered and charge it again to change it",
         ""},
        {"a stat surcharge added: no units added, stays posted", {a},
         {withId(line("CS", "21004", "3", "640", "2304", "Y"), 1)}, {},
         "charge slip C12K: CS 21004 x 3 (1,920.00), which you changed to x 3 (2,304.00) (the stat N, which you changed "
         "to Y) since: cancel it from the List of Charges Entered and charge it again to change it",
         ""},
        {"a line removed", {a, b}, {b}, {}, "charge slip C12K: " + removedA + "; CS 21001 x 1 (500.00)", ""},
        {"a line the posting left out stays, changed or not", {a, blank}, {a, blank, withId(b, 0)},
         {"XR XR001 1 0", "CS 21001 1 500"}, "charge slip C12K: CS 21004 x 3 (1,920.00)",
         "XR XR001 x 1 (0.00); CS 21001 x 1 (500.00)"},
        // Two lines of one code: each is known by its own identity.
        {"the second of two lines of one code raised", {a, withId(a, 4)},
         {a, withId(line("CS", "21004", "5", "640", "3200", "N"), 4)}, {"CS 21004 2 1280"},
         "charge slip C12K: CS 21004 x 3 (1,920.00); CS 21004 x 3 (1,920.00)",
         "CS 21004 x 2 (1,280.00), the units you added to the 3 stored"},
        {"a line's code typed over: another line on its row, the posted one removed", {a},
         {withId(line("CS", "21001", "3", "640", "1920", "N"), 1)}, {"CS 21001 3 1920"}, "charge slip C12K: " + removedA,
         "CS 21001 x 3 (1,920.00)"},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        const charging::StoredSplit split =
            charging::splitStored(held({{k.sent, "C12K"}}), charging::chargeTry(chargetest::visit(), k.now));
        EXPECT_EQ(shown(split.left), k.left);
        EXPECT_EQ(split.stored, k.stored);
        EXPECT_EQ(split.leftSaid, k.leftSaid);
    }
}

// Every value a line carries and every header box the try sends counts: each
// changed alone since the stored try is named, and the slip keeps it as posted.
TEST(StoredCharges, EveryValueOfALineAndEveryDoctorChangedAloneIsNamed) {
    ChargeLine a = withId(line("CS", "21004", "3", "640", "1920", "N"), 1);
    a.dosage = QStringLiteral("5 mg");
    a.location = QStringLiteral("PH1");
    a.packageCode = QStringLiteral("HDPKG01");
    a.packagePrice = QStringLiteral("640");
    const struct {
        const char* name;                     // as the words name it
        QString ChargeLine::*field;           // the line's value changed; none: a doctor
        const char* was;
        const char* now;
    } kCases[] = {
        {"the description", &ChargeLine::description, "ITEM 21004", "ITEM 21004 (VIAL)"},
        {"the dosage", &ChargeLine::dosage, "5 mg", "10 mg"},
        {"the unit price", &ChargeLine::unitPrice, "640", "650"},
        {"the stat", &ChargeLine::stat, "N", "Y"},
        {"the location", &ChargeLine::location, "PH1", "PH2"},
        {"the package", &ChargeLine::packageCode, "HDPKG01", "HDPKG02"},
        {"the package price", &ChargeLine::packagePrice, "640", "600"},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.name);
        ChargeLine changed = a;
        changed.*k.field = QLatin1String(k.now);
        const charging::StoredSplit split =
            charging::splitStored(held({{{a}, "C12K"}}), charging::chargeTry(chargetest::visit(), {changed}));
        EXPECT_TRUE(split.left.isEmpty());
        EXPECT_TRUE(split.stored.contains(QStringLiteral("(%1 %2, which you changed to %3)").arg(k.name, k.was, k.now)))
            << split.stored.toStdString();
        EXPECT_TRUE(split.stored.contains(QLatin1String("cancel it from the List of Charges Entered and charge it again")));
    }
    // The doctors, each changed alone: named, and kept on the slip as posted.
    const struct {
        const char* why;
        QString charging::ChargeContext::*box;
        const char* now;
        const char* said;
    } kDoctors[] = {
        {"the requesting doctor", &charging::ChargeContext::doctorId, "D0109",
         "the requesting doctor D0101 Dr. MIGUEL SANTOS, which you changed to D0109 Dr. MIGUEL SANTOS since: the slip "
         "keeps the doctor it was posted with"},
        {"the second doctor", &charging::ChargeContext::doctorId2, "D0110",
         "the second doctor D0102, which you changed to D0110 since: the slip keeps the doctor it was posted with"},
    };
    for (const auto& k : kDoctors) {
        SCOPED_TRACE(k.why);
        charging::ChargeContext ctx = chargetest::visit();
        ctx.*k.box = QLatin1String(k.now);
        const charging::StoredSplit split = charging::splitStored(held({{{a}, "C12K"}}), charging::chargeTry(ctx, {a}));
        EXPECT_TRUE(split.left.isEmpty());
        EXPECT_TRUE(split.stored.startsWith(QLatin1String("charge slip C12K: CS 21004 x 3 (1,920.00); ")))
            << split.stored.toStdString();
        EXPECT_TRUE(split.stored.contains(QLatin1String(k.said))) << split.stored.toStdString();
    }
}

// Changed twice, a second answer lost between: each line is told on the slip that
// holds it, and what was left after the first stays known by its identity.
TEST(StoredCharges, ChangedTwiceEachLineIsToldOnTheSlipThatHoldsIt) {
    const ChargeLine a = withId(line("CS", "21004", "2", "640", "1280", "N"), 1);
    const ChargeLine b = withId(line("CS", "21001", "1", "500", "500", "N"), 2);
    // C1 holds a; the units added to it since (a line of its own) and b went on C2.
    const ChargeLine more = withId(line("CS", "21004", "1", "640", "640", "N"), 3);
    const session::StoredWork w = held({{{a}, "C1"}, {{more, b}, "C2"}});
    const ChargeLine bRaised = withId(line("CS", "21001", "2", "500", "1000", "N"), 2);
    const charging::StoredSplit split =
        charging::splitStored(w, charging::chargeTry(chargetest::visit(), {a, more, bRaised}));
    EXPECT_EQ(shown(split.left), QStringList{"CS 21001 1 500"});
    EXPECT_EQ(split.stored, "charge slip C1: CS 21004 x 2 (1,280.00); charge slip C2: CS 21004 x 1 (640.00); "
                            "CS 21001 x 1 (500.00)");
    EXPECT_EQ(split.leftSaid, "CS 21001 x 1 (500.00), the units you added to the 1 stored");
    EXPECT_EQ(split.left.front().id, 0) << "the units added are a line of their own";
}

} // namespace
