// The two copies between the sheet and the record, on a plain set of controls,
// and the number rules of a save.
#include "dialysis/TreatmentNumberRules.h"
#include "dialysis/TreatmentRecordBinding.h"
#include "dialysis/clsSaveTreatmentRecord.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

using namespace treatment;

// The sheet's controls as plain values, keyed "name(index)" or "grid(row,col)".
class FakeSheet : public SheetControls {
public:
    // Boxes and grid cells share this map. Their keys cannot collide, because a cell's key has a
    // comma: setText("txtPreDialysis", 40, t) writes "txtPreDialysis(40)", while setCell for row
    // 1, column 0 of flxDialysis writes "flxDialysis(1,0)".
    QHash<QString, QString> texts;
    QHash<QString, bool> ticks;
    // Given back for every date control whatever its name or index, so the record's ResultDate
    // must come out as "2024-05-06".
    QDate day{2024, 5, 6};

    static QString key(const char* c, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(c)).arg(i); }
    static QString key(const char* c, int r, int col) {
        return QStringLiteral("%1(%2,%3)").arg(QLatin1String(c)).arg(r).arg(col);
    }
    // A control never written reads as an empty string, and an unknown box in ticked() as false,
    // so an untouched sheet behaves like a blank one.
    QString text(const char* c, int i) const override { return texts.value(key(c, i)); }
    void setText(const char* c, int i, const QString& t) override { texts[key(c, i)] = t; }
    bool ticked(const char* c, int i) const override { return ticks.value(key(c, i)); }
    void setTicked(const char* c, int i, bool on) override { ticks[key(c, i)] = on; }
    QString cell(const char* g, int r, int col) const override { return texts.value(key(g, r, col)); }
    void setCell(const char* g, int r, int col, const QString& t) override { texts[key(g, r, col)] = t; }
    QDate date(const char*, int) const override { return day; }
};

// In order: the request number, the patient type and the user id, which the copy puts into the
// record beside what it reads from the controls.
const SessionValues kSession{"KS1001", "O", "1001"};

TEST(TreatmentBinding, SheetToRecordAndBackKeepsEveryBoxAndCell) {
    FakeSheet sheet;
    for (const Field& f : fields()) {
        // Each value carries its field's own name, so two fields bound to each other's controls
        // would show. The leading blank, the quotes, the non-ASCII letter and the line break must
        // survive both copies, which rules out trimming or escaping on the way.
        const QString v = QStringLiteral(" %1 'Ñ'\n").arg(QLatin1String(f.name));
        if (f.kind == Kind::Text || f.kind == Kind::Flagged || f.kind == Kind::Shown) sheet.setText(f.control, f.index, v);
        if (f.kind == Kind::Cell) sheet.setCell(f.control, f.index, f.column, v);
        if (f.kind == Kind::Flag) sheet.setTicked(f.control, f.index, true);
    }
    clsSaveTreatmentRecord record;
    // Set before the copy, so that a copy which took the machine name from the sheet would
    // overwrite it and fail the check below.
    record.setMachineName("NIPRO");
    SheetToTreatmentRecord(sheet, kSession, record);

    EXPECT_EQ(record.RequestNum(), "KS1001");
    EXPECT_EQ(record.PatientType(), "O");
    EXPECT_EQ(record.UserId(), "1001");
    EXPECT_EQ(record.ResultDate(), "2024-05-06");
    EXPECT_EQ(record.MachineName(), "NIPRO");   // never taken from the sheet
    EXPECT_EQ(record.UFV(), " UFV 'Ñ'\n");
    EXPECT_EQ(record.Bfr4(), " Bfr4 'Ñ'\n");
    EXPECT_EQ(record.IntraDialyticEvent6(), " IntraDialyticEvent6 'Ñ'\n");
    EXPECT_EQ(record.PDEvalDcrOThers(), "1");

    // A second, blank sheet: whatever it holds after the copy can only have come from the record.
    FakeSheet shown;
    TreatmentRecordToSheet(record, shown);
    for (const Field& f : fields()) {
        SCOPED_TRACE(f.name);
        // Shown boxes are left out here: the first sheet holds the filler text in them, while the
        // record keeps its own value.
        if (f.kind == Kind::Text || f.kind == Kind::Flagged) { EXPECT_EQ(shown.text(f.control, f.index), sheet.text(f.control, f.index)); }
        if (f.kind == Kind::Cell) { EXPECT_EQ(shown.cell(f.control, f.index, f.column), sheet.cell(f.control, f.index, f.column)); }
        if (f.kind == Kind::Flag) { EXPECT_TRUE(shown.ticked(f.control, f.index)); }
    }
    EXPECT_EQ(shown.text("txtPreDialysis", 40), "NIPRO");
}

TEST(TreatmentBinding, StoredFlagsTickByTheirNumber) {
    // Any number other than zero ticks the box, negative ones included, and blanks around it do
    // not matter. Empty text and text that is no number count as zero, as "0.0" does.
    const struct { const char* stored; bool ticked; } kFlags[] = {
        {"0", false}, {"1", true}, {"2", true}, {"-1", true}, {"", false}, {"0.0", false}, {"x", false}, {" 1 ", true},
    };
    for (const auto& c : kFlags) {
        SCOPED_TRACE(c.stored);
        clsSaveTreatmentRecord record;
        record.setLungsRales(c.stored);
        record.setLungsRalesText("fine crackles");
        FakeSheet sheet;
        TreatmentRecordToSheet(record, sheet);
        EXPECT_EQ(sheet.ticked("chkLungs", 1), c.ticked);
        EXPECT_EQ(sheet.text("txtPreDialysis", 6), c.ticked ? "fine crackles" : "");

        // Saved again, the flag is "1" or "0" and an unticked box's text is gone.
        SheetToTreatmentRecord(sheet, kSession, record);
        EXPECT_EQ(record.LungsRales(), c.ticked ? "1" : "0");
        // The record still held "fine crackles" from the start of the case, so an unticked box
        // must blank the stored text and not merely skip it.
        EXPECT_EQ(record.LungsRalesText(), c.ticked ? "fine crackles" : "");
    }
}

TEST(TreatmentBinding, AFlaggedTextCountsOnlyWhileItsBoxIsTicked) {
    // Each row gives the flag's field name, its check box with index, and the index of its text in
    // txtPreDialysis. The box index must equal the one in the field table, -1 included, since the
    // fake sheet finds a tick only by the exact key.
    const struct { const char* flag; const char* box; int boxIndex; int text; } kFlagged[] = {
        {"ArrOther", "chkArrived", 2, 1}, {"LungsRales", "chkLungs", 1, 6}, {"EdemaLowerExt", "chkEdema", 4, 9},
        {"ComplaintsOthers", "chkcomplaints", 1, 12}, {"PDEvalAccessCare", "chkAccessCare", -1, 31},
        {"PDEvalEPO", "chkEPO", -1, 32}, {"PDEvalBreathOthers", "CHKBreathing", 5, 34},
        {"PDEvalDcrOThers", "chkDischarge", 2, 36},
    };
    for (const auto& c : kFlagged) {
        SCOPED_TRACE(c.flag);
        FakeSheet sheet;
        sheet.setText("txtPreDialysis", c.text, "typed");
        clsSaveTreatmentRecord record;
        const Field* text = nullptr;
        // A flagged text names its flag by field number, counted from 1, hence the minus one. The
        // kind is tested first, so that the lookup is made only for fields that have a flag.
        for (const Field& f : fields())
            if (f.kind == Kind::Flagged && QLatin1String(fields()[size_t(f.flag - 1)].name) == QLatin1String(c.flag)) text = &f;
        ASSERT_TRUE(text);
        // Old text in the record and "typed" on the sheet: with the box unticked neither may
        // remain after the copy.
        record.setValue(text->number, "left from an earlier sheet");
        SheetToTreatmentRecord(sheet, kSession, record);
        EXPECT_EQ(record.value(text->number), "");
        sheet.setTicked(c.box, c.boxIndex, true);
        SheetToTreatmentRecord(sheet, kSession, record);
        EXPECT_EQ(record.value(text->number), "typed");
        EXPECT_EQ(record.value(field(c.flag)->number), "1");
    }
}

TEST(TreatmentBinding, OnlyTheFirstFourRowsOfTheFirstGridAreBound) {
    int rows = 0;
    // For a cell field, index is the grid row, so the largest one seen is the last bound row; it
    // would stay 0 if the grid had no bound cell.
    for (const Field& f : fields())
        if (f.kind == Kind::Cell && QLatin1String(f.control) == QLatin1String("flxDialysis")) rows = std::max(rows, f.index);
    EXPECT_EQ(rows, 4);
}

TEST(TreatmentNumbers, RangesAndBloodPressure) {
    // A null message means the value is accepted. Limits are inclusive: 10000 passes for UFV and
    // -500 for AP2, while -501 is refused. Only plain decimals count, so "1e2" fails although 100
    // lies within 0 to 600, and so does a decimal comma. For blood pressure the slash alone is not
    // enough: "120/15" and "400/80" are both refused. Time1 and PostHDRemarks have no number rule.
    const struct { const char* field; const char* value; const char* message; } kCases[] = {
        {"DryWeight", "", nullptr},
        {"DryWeight", "62.5", nullptr},
        {"DryWeight", "0", "Dry Weight must be a number from 1 to 300."},
        {"WtPostHD", "301", "Wt. Post HD must be a number from 1 to 300."},
        {"WtPreHD", "sixty", "Wt. Pre HD must be a number from 1 to 300."},
        {"UFV", "10000", nullptr},
        {"UFV", "-1", "UFG must be a number from 0 to 10000."},
        {"BFR", "1e2", "BFR must be a number from 0 to 600."},
        {"Bfr3", "601", "BFR must be a number from 0 to 600."},
        {"DFR", "1000.5", "DFR must be a number from 0 to 1000."},
        {"AP2", "-500", nullptr},
        {"AP2", "-501", "AP must be a number from -500 to 500."},
        {"VP1", "-1", "VP must be a number from 0 to 500."},
        {"TMP4", "-200", nullptr},
        {"TMP4", "701", "TMP must be a number from -200 to 700."},
        {"BP1", "120/80", nullptr},
        {"BP10", " 120 / 80 ", nullptr},
        {"BP2", "120", "BP must be systolic/diastolic, e.g. 120/80."},
        {"BP2", "120/15", "BP must be systolic/diastolic, e.g. 120/80."},
        {"BP2", "400/80", "BP must be systolic/diastolic, e.g. 120/80."},
        {"CR5", "19", "CR must be a number from 20 to 250."},
        {"RR9", "81", "RR must be a number from 4 to 80."},
        {"TEMP10", "36.6", nullptr},
        {"TEMP10", "36,6", "Temp must be a number from 30 to 45."},
        {"Time1", "any text", nullptr},
        {"PostHDRemarks", "-5", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        // A new record for each case leaves the other fields empty, and empty passes, so a fault
        // can only come from the field under test.
        clsSaveTreatmentRecord record;
        record.setValue(field(c.field)->number, c.value);
        const NumberFault fault = checkNumbers(record);
        if (!c.message) {
            // Field numbers start at 1, which leaves 0 free to mean that no fault was found.
            EXPECT_EQ(fault.field, 0);
            continue;
        }
        EXPECT_EQ(fault.field, field(c.field)->number);
        EXPECT_EQ(fault.message, c.message);
    }
}

} // namespace
