/*
 * Loads and saves a stay's nursing profile together with the patient's allergy row. One list of
 * three queries feeds both the snapshot a save compares and the profile rebuilt in a save's terms,
 * so every reader here relies on the order of that list. Saving hands a shared rewrite helper two
 * callbacks, one that reads the snapshot afresh and one that writes through two stored procedures.
 */
#include "NursingProfile.h"


#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "session/SaveChecks.h"

namespace workspace {

namespace {

constexpr auto kProfile = "Select * from STATION..tbNurseProfile where Hospnum = ? and IDNum = ?";
constexpr auto kMasterAllergies = "Select * from PATIENT_DATA..tbMasterAllergies Where Hospnum = ?";
constexpr auto kLatestProfile =
    "select UserID, TransDate from STATION..tbNurseProfile where Hospnum = ? order by TransDate desc limit 1";
constexpr auto kSaveAllergy = "HemoDialysis..Nurse_Save_Allergy";
constexpr auto kSaveProfile = "HemoDialysis..Nurse_Save_Profile";
// The allergy row is the patient's: every profile save of any stay of the patient takes its lock.
constexpr auto kAllergyLock = "Patient_Data..tbMasterAllergies";

} // namespace

// The results are picked by position: 0 the stay's profile, 1 the allergy row, 2 the latest save.
// Only the first is bound to the stay.
QList<db::Statement> nursingProfileQueries(const QString& hospNum, const QString& idNum) {
    const QString hosp = hospNum.trimmed();
    return {{QString::fromLatin1(kProfile), {hosp, idNum.trimmed()}},
            {QString::fromLatin1(kMasterAllergies), {hosp}},
            {QString::fromLatin1(kLatestProfile), {hosp}}};
}

session::SavedRows nursingProfileRows(const QList<db::Recordset>& read) {
    session::SavedRows rows = session::savedRowsOf(read[0], "", "");
    // The separator keeps the two rows' contents apart: without it, "A" with "BC" and "AB" with
    // "C" would both compare as "ABC".
    rows.content += QChar(0x1d) + session::savedRowsOf(read[1], "", "").content;
    // This read gives only who and when. It stays out of the content, so another stay's save that
    // leaves the allergies alone does not alter the content.
    const session::SavedRows latest = session::savedRowsOf(read[2], "UserID", "TransDate");
    rows.savedBy = latest.savedBy;
    rows.savedAt = latest.savedAt;
    return rows;
}

session::SavedRows readNursingProfile(db::Connection& c, const QString& hospNum, const QString& idNum) {
    return nursingProfileRows(c.queryAll(nursingProfileQueries(hospNum, idNum)));
}

std::optional<NursingProfile> readStoredProfile(db::Connection& c, const QString& hospNum, const QString& idNum) {
    const QList<db::Recordset> read = c.queryAll(nursingProfileQueries(hospNum, idNum));
    const db::Recordset& profile = read[0];
    const db::Recordset& allergies = read[1];
    if (profile.Eof()) return std::nullopt;
    NursingProfile p;
    p.hospNum = hospNum;
    p.idNum = idNum;
    // Codes 1 to 5 and 6 to 12 go to separate lists. A patient without an allergy row still gets
    // twelve empty codes, so both lists keep their full length.
    for (int i = 1; i <= 12; ++i)
        (i <= 5 ? p.allergies : p.moreAllergies) << (allergies.Eof() ? QString() : allergies.text(QStringLiteral("AllergyID%1").arg(i)));
    p.allergyOthers = allergies.Eof() ? QString() : allergies.text("Others");
    // The order here is the order in which a save sends the notes.
    for (const char* column : {"briefhistory", "PEskin", "PEheadneck", "PEthorax", "PEabdomen", "PEextremeties",
                               "PElympnodes", "PEgenitalia", "PErectal", "PEneurological"})
        p.notes << profile.text(QLatin1String(column));
    for (int i = 1; i <= 4; ++i) p.past << profile.text(QStringLiteral("PH%1").arg(i));
    for (int i = 1; i <= 3; ++i) p.social << profile.text(QStringLiteral("PSH%1").arg(i));
    for (int i = 1; i <= 4; ++i) p.family << profile.text(QStringLiteral("FH%1").arg(i));
    p.familyOthers = profile.text("FMOthers");
    p.otherFindings = profile.text("OtherPE");
    return p;
}

bool saveNursingProfile(db::Connection& c, const NursingProfile& p, session::SavedRows& read, const QString& user,
                        const session::SaveTry& eachTry) {
    // The lock key is trimmed like the query values, so "123 " and "123" queue together.
    return session::rewriteUnlessChanged(
        c, QString::fromLatin1(kAllergyLock), p.hospNum.trimmed(), QStringLiteral("nursing profile"), read,
        [&] { return readNursingProfile(c, p.hospNum, p.idNum); }, [&] {
            session::refuseUnknownStay(c, p.hospNum, p.idNum, QStringLiteral("The nursing profile"));
            // Values go by position, 1 + 5 + 1 + 7 = 14 with full lists. Nothing is padded here,
            // so a shorter list would shift all that follows.
            QVariantList allergyValues{p.hospNum};
            for (const QString& code : p.allergies) allergyValues << code;
            allergyValues << p.allergyOthers;
            for (const QString& code : p.moreAllergies) allergyValues << code;
            c.call(kSaveAllergy, allergyValues);

            // Also positional: 2 + 10 + 4 + 3 + 4 + 4 = 27 values with full lists.
            QVariantList profileValues{p.hospNum, p.idNum};
            for (const QString& note : p.notes) profileValues << note;
            for (const QString& code : p.past) profileValues << code;
            for (const QString& code : p.social) profileValues << code;
            for (const QString& code : p.family) profileValues << code;
            // The moment of the save, not a date nobody set.
            profileValues << text::serverDateTime(c.now()) << user << p.familyOthers << p.otherFindings;
            c.call(kSaveProfile, profileValues);
            c.noteSaveReference(p.idNum.trimmed());   // the stay's one profile
        },
        eachTry);
}

} // namespace workspace
