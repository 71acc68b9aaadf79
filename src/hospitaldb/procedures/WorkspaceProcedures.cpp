#include "Procedures.h"
#include "Reads.h"

#include "platform/db/Connection.h"
#include "platform/text/Dates.h"

namespace hospitaldb {

namespace {

// One row (AccountNum, AccountName) for the admission or visit: the account it is
// charged to and that company's name; no row when the stay is unknown. A personal
// account (none, or the hospital number) has no company, so its name is Null.
db::Statement spKidney_GetAccountName(const db::Args& a) {
    return {QStringLiteral("select s.AccountNum, co.Company as AccountName from "
                           "(select IdNum, AccountNum from Patient_Data..tbPatient where IdNum = ? "
                           " union all select IdNum, AccountNum from Patient_Data..tbOutPatient where IdNum = ?) s "
                           "left join Build_File..tbCoCompany co on co.AccountNum = s.AccountNum"),
            {a.text(0).trimmed(), a.text(0).trimmed()}};
}

// Records one set of vital signs: admission number, date-time ("MM/DD/YYYY
// hh:mm:ss AM/PM"), blood pressure, temperature, pulse rate, respiratory rate and
// the employee. A date-time that cannot be read is refused, not stored as zero.
db::Recordset Nurse_UpdateVitalSigns(db::Connection& c, const db::Args& a) {
    const QDateTime at = text::parseDateTime(a.text(1));
    if (!at.isValid())
        throw db::Error(QStringLiteral("The vital signs carry no valid date and time (\"%1\").").arg(a.text(1)));
    c.send("insert into Station..tbNurseVitalSigns (IdNum, TransDate, BloodPressure, Temperature, PulseRate, "
           "RespiratoryRate, UserID) values (?, ?, ?, ?, ?, ?, ?)",
           {a.text(0).trimmed(), at, a.text(2), a.text(3), a.text(4), a.text(5), a.text(6)});
    return {};
}

// Replaces the person's allergy row: hospital number, codes 1 to 5, the other
// allergies as text, codes 6 to 12. Joins the caller's transaction.
db::Recordset Nurse_Save_Allergy(db::Connection& c, const db::Args& a) {
    const QString hosp = a.text(0).trimmed();
    c.exec("delete from Patient_Data..tbMasterAllergies where HospNum = ?", {hosp});
    QVariantList values{hosp};
    for (int i = 1; i <= 5; ++i) values << a.text(i);
    for (int i = 7; i <= 13; ++i) values << a.text(i);
    values << a.text(6);
    c.exec("insert into Patient_Data..tbMasterAllergies (HospNum, AllergyID1, AllergyID2, AllergyID3, AllergyID4, "
           "AllergyID5, AllergyID6, AllergyID7, AllergyID8, AllergyID9, AllergyID10, AllergyID11, AllergyID12, Others) "
           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", values);
    return {};
}

// Replaces the stay's nursing profile: hospital and admission numbers, the brief
// history, nine examination notes, past (4), personal and social (3) and family
// (4) history codes, the date-time of the save, the user, the other family
// illnesses and the other findings. Joins the caller's transaction.
db::Recordset Nurse_Save_Profile(db::Connection& c, const db::Args& a) {
    const QDateTime at = text::parseDateTime(a.text(23));
    if (!at.isValid())
        throw db::Error(QStringLiteral("The profile carries no valid date and time (\"%1\").").arg(a.text(23)));
    c.exec("delete from Station..tbNurseProfile where HospNum = ? and IDNum = ?", {a.text(0).trimmed(), a.text(1).trimmed()});
    QVariantList values{a.text(0).trimmed(), a.text(1).trimmed()};
    for (int i = 2; i <= 22; ++i) values << a.text(i);
    values << at << a.text(24) << a.text(25) << a.text(26);
    c.exec("insert into Station..tbNurseProfile (HospNum, IDNum, briefhistory, PEskin, PEheadneck, PEthorax, PEabdomen, "
           "PEextremeties, PElympnodes, PEgenitalia, PErectal, PEneurological, PH1, PH2, PH3, PH4, PSH1, PSH2, PSH3, "
           "FH1, FH2, FH3, FH4, TransDate, UserID, FMOthers, OtherPE) "
           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", values);
    return {};
}

// One row (HospitalBillSummarized): the stay's hospital bill, the net total of
// its charge lines to the cent, doctors' fees (MD) apart; 0 when it has none.
db::Statement sp_pars_computehospitalbillsummarized(const db::Args& a) {
    return {QStringLiteral("select round(coalesce(sum(Amount), 0), 2) as HospitalBillSummarized "
                           "from Hemodialysis..vwKidneyChargeLines where IdNum = ? and RevenueID <> 'MD'"),
            {a.text(0).trimmed()}};
}

// Posts a new diet for the stay: admission and hospital numbers, diet code,
// date-time ("MM/DD/YYYY hh:mm:ss AM/PM"), remarks, user and extra-meal mark.
// The order is kept and the stay's current diet becomes that code.
db::Recordset Nurse_AppendDiet(db::Connection& c, const db::Args& a) {
    const QDateTime at = text::parseDateTime(a.text(3));
    if (!at.isValid())
        throw db::Error(QStringLiteral("The diet carries no valid date and time (\"%1\").").arg(a.text(3)));
    const QString idNum = a.text(0).trimmed();
    c.exec("insert into Station..tbNurseDiet (IdNum, HospNum, DietID, Remarks, TransDate, UserID, ExtraMeal) "
           "values (?, ?, ?, ?, ?, ?, ?)",
           {idNum, a.text(1).trimmed(), a.text(2), a.text(4), at, a.text(5), a.text(6)});
    if (c.exec("update Patient_Data..tbPatient2 set DietID = ? where IdNum = ?", {a.text(2), idNum}) == 0)
        c.exec("insert into Patient_Data..tbPatient2 (IdNum, DietID) values (?, ?)", {idNum, a.text(2)});
    return {};
}

} // namespace

void registerWorkspaceProcedures(db::ProcedureRegistry& r) {
    addRead<spKidney_GetAccountName>(r, "HemoDialysis..spKidney_GetAccountName", 1);
    r.add(QStringLiteral("STATION..Nurse_UpdateVitalSigns"), Nurse_UpdateVitalSigns, 7);
    addRead<sp_pars_computehospitalbillsummarized>(r, "billing..sp_pars_computehospitalbillsummarized", 1);
    r.add(QStringLiteral("STATION..Nurse_AppendDiet"), Nurse_AppendDiet, 7);
    r.add(QStringLiteral("HemoDialysis..Nurse_Save_Allergy"), Nurse_Save_Allergy, 14);
    r.add(QStringLiteral("HemoDialysis..Nurse_Save_Profile"), Nurse_Save_Profile, 27);
}

} // namespace hospitaldb
