// A stored treatment record for the demo unit's first dialysis session, so that
// the hemodialysis sheet and its report show a real session.
#include "hospitaldb/TreatmentRecordFields.h"
#include "hospitaldb/procedures/Procedures.h"
#include "platform/db/Connection.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>

#include <string_view>

namespace hospitaldb {

namespace {

// Plain character tables: a list of a hundred QString pairs costs a minute to compile.
struct DemoValue { const char* name; const char* value; };
// The entries are looked up by name, so their order is free, but a name has to match the field
// list letter for letter, case included: Bfr1 and BFR are different keys. The figures agree with
// each other, and a change to one should carry to the rest: 64.8 before and 62.6 after leave 2.2,
// the target in the orders, and 08:00 to 12:00 makes the 4 hours of Duration.
constexpr DemoValue kValues[] = {
    {"HospNum", "00012345"}, {"IdNum", "240101B"}, {"RequestNum", "KS1001"}, {"DialysisNumber", "1001"},
    {"MachineNumber", "HD-03"}, {"PatientType", "O"}, {"ResultDate", "2024-05-06"}, {"UserId", "1001"},
    {"HdStartTime", "08:00 AM"}, {"HdEndTime", "12:00 NN"}, {"DryWeight", "62.5"}, {"WtPreHD", "64.8"},
    {"WtPostHD", "62.6"}, {"PostHDRemarks", "Tolerated the treatment; no bleeding at the access site."},
    {"HdNursePatient1", "R. MENDOZA, RN"}, {"HdNurseMachine1", "J. VILLANUEVA, RN"}, {"UFV", "2300"},
    {"BFR", "300"}, {"DFR", "500"}, {"Duration", "4 hours"}, {"Bath", "Bicarbonate"},
    {"Heparin", "2,000 units bolus, 500 units/hour"}, {"TxParameters", "Na 140, K 2.0"},
    {"DialyzerType", "FX80"}, {"DialyzerUse", "3"}, {"BloodLineUse", "3"},
    {"PhysiciansOrders", "Hemodialysis for 4 hours.\nTarget UF 2.2 L.\nRecheck potassium next session."},
    {"SignificantData", "Potassium 5.6 mmol/L before the session."},
    {"Time1", "08:00"}, {"Bfr1", "250"}, {"AP1", "-120"}, {"VP1", "140"}, {"TMP1", "60"},
    {"Time2", "09:00"}, {"Bfr2", "300"}, {"AP2", "-130"}, {"VP2", "150"}, {"TMP2", "70"},
    {"TIMETIME1", "08:00"}, {"BP1", "150/90"}, {"CR1", "82"}, {"RR1", "18"}, {"TEMP1", "36.6"},
    {"TIMETIME2", "10:00"}, {"BP2", "130/80"}, {"CR2", "78"}, {"RR2", "18"}, {"TEMP2", "36.7"},
    {"Arrived", "08:00 AM"}, {"ArrAmbulatory", "1"}, {"GaitSteady", "1"}, {"LOCAlert", "1"}, {"NVENone", "1"},
    {"BreathingNormal", "1"}, {"LungsClear", "1"}, {"HeartRhythRegular", "1"}, {"EdemaLowerExt", "1"},
    {"EdemaText", "grade 1 bipedal"}, {"EmotionalAppropriate", "1"}, {"SleepFair", "1"}, {"AppetiteGood", "1"},
    {"AccessCondGood", "1"}, {"ComplaintsNone", "1"}, {"PreDialysisNurse", "R. MENDOZA, RN"},
    {"SCCond", "ok"}, {"SCTemp", "ok"}, {"SCIntrlk", "ok"}, {"SCByPass", "ok"}, {"SCBleak", "ok"}, {"SCAirDTK", "ok"},
    {"DialysateNa", "140"}, {"DialysateBIC", "35"}, {"DialysateK", "2.0"}, {"DialysateCa", "2.5"},
    {"DialysateDex", "100"}, {"DialysateT", "36.5"}, {"DialysateCond", "14.0"}, {"Prime", "500 mL"},
    {"Resid", "negative"}, {"TreatmentEventful", "1"}, {"IntraDialyticTime1", "10:00"},
    {"IntraDialyticEvent1", "Muscle cramps; saline 100 mL given."}, {"PDEvalAccessCare", "1"},
    {"PDEvalAccessText", "Pressure dressing applied"}, {"PDEvalPxCondFair", "1"}, {"PDEvalBreathNormal", "1"},
    {"PDEvalDischarge", "12:15 PM"}, {"PDEvalDcrAmbulatory", "1"}, {"PDEvalNurse", "R. MENDOZA, RN"},
};

// A field of the record's list, with whether its value is handed to the save.
struct SavedField { const char* name; bool saved; };
// Turns each list entry into its name as text and a flag. The kind is compared as spelled in the
// list, so only an entry written Shown is left out; the other four arguments play no part here.
#define TREATMENT_DEMO_FIELD(name, kind, control, index, column, flag) {#name, std::string_view(#kind) != "Shown"},
// The expansion keeps the order of the field list, and that order becomes the order of the save's
// arguments.
constexpr SavedField kFields[] = {TREATMENT_RECORD_FIELDS(TREATMENT_DEMO_FIELD)};
#undef TREATMENT_DEMO_FIELD

} // namespace

void seedTreatmentRecordDemo(db::Connection& c)
{
    QHash<QString, QString> v;
    for (const DemoValue& d : kValues) v.insert(QString::fromUtf8(d.name), QString::fromUtf8(d.value));
    // The save gets bare values without names, so each one's position decides which field it
    // fills. A saved field missing from the hash still adds a null string, which keeps the values
    // after it in their places.
    QVariantList values;
    for (const SavedField& f : kFields)
        if (f.saved) values << v.value(QString::fromUtf8(f.name));
    spKidney_SaveHemodialysisTreatMentRecord(c, db::Args(values));
    // The session's sheet is already stored, so the save above counts as a change;
    // in the demo it is part of the first writing, which leaves no trace of a change.
    c.exec("update Hemodialysis..tbHemodialysisResultEntry set ModifiedBy = null, ModifiedDate = null "
           "where IdNum = '240101B' and RequestNum = 'KS1001'");
    // The whole text is compared, so every log line with exactly this remark goes, whoever wrote
    // it. The admission and request numbers are spelled out here and in the update above, and must
    // follow IdNum and RequestNum in kValues.
    c.exec("delete from Clinical_Area..tbUserLogs where Remarks = 'Update Hemodialysis Sheet : 240101B KS1001'");
}

} // namespace hospitaldb
