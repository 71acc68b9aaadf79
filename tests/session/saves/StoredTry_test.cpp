// What the stored tries of a window's save hold, and how the work on screen
// compares with it: by each line's identity, every value counted, never by a code.
#include <gtest/gtest.h>

#include "session/StoredTry.h"

namespace {

using session::Field;
using session::LineFate;
using session::StoredWork;
using session::Tried;
using session::TriedLine;

TriedLine line(session::LineId id, const char* code, const char* quantity, const char* dosage = "",
               const char* remarks = "") {
    return TriedLine{id,
                     {{"the code", code, true}, {"the quantity", quantity}, {"the dosage", dosage}, {"the remarks", remarks}},
                     QStringLiteral("%1 x %2").arg(code, quantity)};
}

Tried tried(QList<TriedLine> lines, const char* doctor = "D0101", const char* remarks = "") {
    return Tried{{{"the doctor", doctor}, {"the remarks", remarks}}, std::move(lines)};
}

// "LB20 x 1: changed (the dosage) on KS506", one per line matched.
QStringList told(const session::Matched& m, const Tried& now) {
    QStringList out;
    for (const session::MatchedLine& l : m.lines) {
        const QString name = l.now >= 0 ? now.lines[l.now].told : l.held->line.told;
        QString fate;
        switch (l.fate) {
        case LineFate::Stored: fate = "stored"; break;
        case LineFate::Changed: fate = "changed (" + l.changed.join(", ") + ")"; break;
        case LineFate::New: fate = "new"; break;
        case LineFate::Removed: fate = "removed"; break;
        }
        out << name + ": " + fate + (l.held ? " on " + l.held->record : QString());
    }
    return out;
}

TEST(StoredTry, TheWorkOnScreenIsMatchedByIdentityEveryValueCounted) {
    const Tried sent = tried({line(1, "LB20", "1"), line(2, "LB20", "1", "", "fasting")});
    const struct {
        const char* why;
        Tried now;
        QStringList lines;
        QStringList header;
    } kCases[] = {
        {"as sent", sent, {"LB20 x 1: stored on KS506", "LB20 x 1: stored on KS506"}, {}},
        {"the quantity of the second of two lines of one code",
         tried({line(1, "LB20", "1"), line(2, "LB20", "2", "", "fasting")}),
         {"LB20 x 1: stored on KS506", "LB20 x 2: changed (the quantity) on KS506"}, {}},
        {"its dosage", tried({line(1, "LB20", "1", "BID"), line(2, "LB20", "1", "", "fasting")}),
         {"LB20 x 1: changed (the dosage) on KS506", "LB20 x 1: stored on KS506"}, {}},
        {"its remarks", tried({line(1, "LB20", "1"), line(2, "LB20", "1")}),
         {"LB20 x 1: stored on KS506", "LB20 x 1: changed (the remarks) on KS506"}, {}},
        {"a line added", tried({line(1, "LB20", "1"), line(2, "LB20", "1", "", "fasting"), line(3, "LB20", "1")}),
         {"LB20 x 1: stored on KS506", "LB20 x 1: stored on KS506", "LB20 x 1: new"}, {}},
        {"a line not identified yet", tried({line(1, "LB20", "1"), line(2, "LB20", "1", "", "fasting"), line(0, "LB30", "1")}),
         {"LB20 x 1: stored on KS506", "LB20 x 1: stored on KS506", "LB30 x 1: new"}, {}},
        {"a line removed", tried({line(2, "LB20", "1", "", "fasting")}),
         {"LB20 x 1: stored on KS506", "LB20 x 1: removed on KS506"}, {}},
        {"a code typed over: another line, the held one removed",
         tried({line(1, "LB30", "1"), line(2, "LB20", "1", "", "fasting")}),
         {"LB30 x 1: new", "LB20 x 1: stored on KS506", "LB20 x 1: removed on KS506"}, {}},
        {"the doctor alone", tried({line(1, "LB20", "1"), line(2, "LB20", "1", "", "fasting")}, "D0102"),
         {"LB20 x 1: stored on KS506", "LB20 x 1: stored on KS506"}, {"the doctor"}},
        {"the remarks box alone", tried({line(1, "LB20", "1"), line(2, "LB20", "1", "", "fasting")}, "D0101", "urgent"),
         {"LB20 x 1: stored on KS506", "LB20 x 1: stored on KS506"}, {"the remarks"}},
    };
    StoredWork held;
    held.hold(sent, "KS506");
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        const session::Matched m = session::match(held, k.now);
        EXPECT_EQ(told(m, k.now), k.lines);
        EXPECT_EQ(m.headerChanged, k.header);
        const QStringList asSent{"LB20 x 1: stored on KS506", "LB20 x 1: stored on KS506"};
        EXPECT_EQ(m.anyChange(), k.lines != asSent || !k.header.isEmpty());
    }
}

// Changed, and that change's try stored too: the line stays held on the record that
// first held it, with what the later try sent; the line added then is held on the
// later record. A line the window took off the screen (stored as it was) is never
// told as removed afterwards.
TEST(StoredTry, AChangeAfterAnyNumberOfStoredTriesIsHeldWhereTheLineIsStored) {
    StoredWork held;
    held.hold(tried({line(1, "LB20", "1"), line(2, "LB40", "1")}), "KS506");
    // LB40 stored as it was went from the screen; LB20, changed, stays to change KS506's line.
    held.keepOnScreen({1});
    held.hold(tried({line(1, "LB20", "2"), line(3, "LB30", "1")}), "KS507");
    held.keepOnScreen({1, 3});
    const Tried now = tried({line(1, "LB20", "3"), line(3, "LB30", "1")});
    const session::Matched m = session::match(held, now);
    EXPECT_EQ(told(m, now), (QStringList{"LB20 x 3: changed (the quantity) on KS506", "LB30 x 1: stored on KS507"}));
    ASSERT_NE(held.find(1), nullptr);
    EXPECT_EQ(session::valueOf(held.find(1)->line.fields, "the quantity"), "2") << "as the later try changed it";
    EXPECT_EQ(held.headerRecord(), "KS506");
    // A code typed over and that try stored: the line held before is known by no row now.
    held.hold(tried({line(3, "LB10", "1")}), "KS508");
    EXPECT_EQ(session::valueOf(held.find(3)->line.fields, "the code"), "LB10");
    EXPECT_EQ(held.find(3)->record, "KS508");
    // And all is forgotten once the window goes on as after its save.
    held.clear();
    EXPECT_TRUE(held.empty());
    EXPECT_EQ(told(session::match(held, now), now), (QStringList{"LB20 x 3: new", "LB30 x 1: new"}));
}

TEST(StoredTry, ChangesAreSaidAsTheNurseReadsThem) {
    const session::Fields was{{"the dosage", "5 mg"}, {"the location", ""}};
    const session::Fields now{{"the dosage", "10 mg"}, {"the location", "PH2"}};
    EXPECT_EQ(session::changesSaid(was, now, {"the dosage", "the location"}),
              "the dosage 5 mg, which you changed to 10 mg; the location (blank), which you changed to PH2");
    EXPECT_EQ(session::changesSaid(was, now, {}), "");
}

} // namespace
