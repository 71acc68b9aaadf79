#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/NameSearch.h"
#include "platform/text/Dates.h"
#include "platform/text/Money.h"

#include <QDate>
#include <QLocale>

namespace hospitaldb {

namespace {

// The name as the hospital's programs print it: "LAST, FIRST MIDDLE".
// Typed names never hold an apostrophe (the search windows drop it), while the
// master file keeps O'BRIEN with one: names are compared without it.
QString withoutApostrophes(const QString& text) {
    QString out = text;
    out.remove(QLatin1Char('\''));
    return out;
}

QString dateText(const QVariant& v) { return text::serverDate(db::toDate(v)); }

QString timeText(const QVariant& v) {
    const QDateTime dt = db::toDateTime(v);
    return dt.isValid() ? QLocale::c().toString(dt.time(), QStringLiteral("hh:mm AP")) : QString();
}

// The hospital's registrations for the current-patient search. The letter says
// which: "I" open admissions, "O" open outpatient visits, "T" and "D" the
// discharged ones of each, "C" the walk-in (cash) visits, open or not. The
// three texts narrow by the start of the last name, of the hospital number and
// of the admission or visit number; empty texts list them all.
db::Recordset spKidney_GetPatient(db::Connection& c, const db::Args& a) {
    const QString letter = a.text(0).trimmed().toUpper();
    QString from, where;
    if (letter == QLatin1String("I") || letter == QLatin1String("T")) {
        from = QStringLiteral("Patient_Data..tbPatient s ");
        where = QStringLiteral("coalesce(s.RecordStatus, '') <> 'R' and s.DcrDate is %1 ")
                    .arg(letter == QLatin1String("I") ? QStringLiteral("null") : QStringLiteral("not null"));
    } else if (letter == QLatin1String("O") || letter == QLatin1String("D")) {
        from = QStringLiteral("Patient_Data..tbOutPatient s ");
        where = QStringLiteral("coalesce(s.OPDStatus, '') <> 'R' and coalesce(s.PatientType, '') <> 'W' "
                               "and s.DcrDate is %1 ")
                    .arg(letter == QLatin1String("O") ? QStringLiteral("null") : QStringLiteral("not null"));
    } else if (letter == QLatin1String("C")) {
        from = QStringLiteral("Patient_Data..tbOutPatient s ");
        where = QStringLiteral("coalesce(s.OPDStatus, '') <> 'R' and s.PatientType = 'W' ");
    } else {
        throw db::Error(QStringLiteral("Unknown kind of registration \"%1\" for the patient search.").arg(letter));
    }
    return c.query(QStringLiteral("select s.HospNum as \"Hospital #\", s.IdNum as \"Admission #\", %1 as \"Patient Name\", "
                                  "s.AdmDate as \"admission date\", s.BillingDate as \"Billing Date\", "
                                  "s.DcrDate as \"Discharged Date\" "
                                  "from %2 left join Patient_Data..tbMaster m on m.HospNum = s.HospNum "
                                  "where %3 and %4 "
                                  "and s.HospNum like ? escape '\\' and s.IdNum like ? escape '\\' "
                                  "order by 3, s.AdmDate desc")
                       .arg(QLatin1String(kPatientName), from, where, lastNameStarts()),
                   {db::namePrefix(a.text(1).trimmed()), db::likePrefix(a.text(2).trimmed()),
                    db::likePrefix(a.text(3).trimmed())});
}

// The birth-date key of the master search ("yyyy", "yyyy.mm" or "yyyy.mm.dd")
// as the range of birth dates it stands for; an invalid pair when there is none.
std::pair<QDate, QDate> birthRange(const QString& key) {
    const QStringList parts = key.trimmed().split(QLatin1Char('.'));
    bool ok = false;
    const int year = parts.value(0).toInt(&ok);
    if (!ok || year <= 0) return {};
    if (parts.size() == 1) return {QDate(year, 1, 1), QDate(year + 1, 1, 1)};
    const int month = parts.value(1).toInt(&ok);
    if (!ok || month < 1 || month > 12) return {QDate(year, 1, 1), QDate(year + 1, 1, 1)};
    const QDate first(year, month, 1);
    if (parts.size() == 2) return {first, first.addMonths(1)};
    const QDate day(year, month, parts.value(2).toInt(&ok));
    if (!ok || !day.isValid()) return {first, first.addMonths(1)};
    return {day, day.addDays(1)};
}

// The master patient search: last, first and middle name (each the start of
// the name, apostrophes and marks left out on both sides), sex, hospital number,
// birth date key and an age range (0 and 0 for none). Columns 0 to 3 are the
// last, first and middle name and the hospital number; then birth date, age and
// address. A hospital number alone finds that patient.
//
// The last name is looked for in the index's ranges of its first letter (with
// and without its marks), so a search of 200 000 patients reads only the names
// under that letter.
db::Recordset sp_Adm_MasterPatientSearch(db::Connection& c, const db::Args& a) {
    const QString last = withoutApostrophes(a.text(0).trimmed());
    const QString first = withoutApostrophes(a.text(1).trimmed());
    const QString middle = withoutApostrophes(a.text(2).trimmed());
    const QString sex = a.text(3).trimmed();
    const QString hospNum = a.text(4).trimmed();
    const auto [bornFrom, bornTo] = birthRange(a.text(5));
    const int ageFrom = int(a.integer(6)), ageTo = int(a.integer(7));

    QString where = QStringLiteral("1 = 1");
    db::Params params;
    if (!last.isEmpty()) {
        where += QStringLiteral(" and ") + db::nameStartsWith(QStringLiteral("replace(m.LastName, '''', '')"));
        params << db::namePrefix(last);
    }
    if (!first.isEmpty()) {
        where += QStringLiteral(" and ") + db::nameStartsWith(QStringLiteral("replace(coalesce(m.FirstName, ''), '''', '')"));
        params << db::namePrefix(first);
    }
    if (!middle.isEmpty()) {
        where += QStringLiteral(" and ") + db::nameStartsWith(QStringLiteral("replace(coalesce(m.MiddleName, ''), '''', '')"));
        params << db::namePrefix(middle);
    }
    if (!sex.isEmpty()) {
        where += QStringLiteral(" and upper(m.Sex) = upper(?)");
        params << sex;
    }
    if (!hospNum.isEmpty()) {
        where += QStringLiteral(" and m.HospNum = ?");
        params << hospNum;
    }
    if (bornFrom.isValid()) {
        where += QStringLiteral(" and m.BirthDate >= ? and m.BirthDate < ?");
        params << bornFrom << bornTo;
    }
    const QDate today = c.today();
    if (ageFrom > 0 || ageTo > 0) {
        // Aged from..to today: born after today less (to + 1) years, on or before today less from years.
        const int low = std::min(std::abs(ageFrom), std::abs(ageTo)), high = std::max(std::abs(ageFrom), std::abs(ageTo));
        where += QStringLiteral(" and m.BirthDate > ? and m.BirthDate <= ?");
        params << today.addYears(-(high + 1)) << today.addYears(-low);
    }
    // One part of the query per range of the last name's first letter, each an
    // index search: put together as alternatives, the ranges of a letter with
    // many marked forms (O, Ò to Ö, Ø, Ō to ő) made the engine read the whole
    // index instead. A server that sorts by language may place a name in two
    // ranges (Ó beside O): union keeps it once.
    const QString select = QStringLiteral("select m.LastName, m.FirstName, m.MiddleName, m.HospNum, m.BirthDate, "
                                          "a.Address "
                                          "from Patient_Data..tbMaster m "
                                          "join Patient_Data..vwPatientAddress a on a.HospNum = m.HospNum where ");
    const QList<std::pair<QString, QString>> ranges =
        last.isEmpty() ? QList<std::pair<QString, QString>>() : db::firstLetterRanges(last);
    QStringList parts;
    db::Params all;
    for (const auto& [from, to] : ranges) {
        parts << select + QStringLiteral("m.LastName >= ? and m.LastName < ? and ") + where;
        all << from << to << params;
    }
    if (ranges.isEmpty()) {
        parts << select + where;
        all = params;
    }
    const auto rs = c.query(parts.join(QStringLiteral(" union ")) + QStringLiteral(" order by 1, 2, 3, 4"), all);

    const QStringList columns{QStringLiteral("Last Name"), QStringLiteral("First Name"), QStringLiteral("Middle Name"),
                              QStringLiteral("Hosp. No."),  QStringLiteral("birth Date"), QStringLiteral("Age"),
                              QStringLiteral("Address")};
    QList<QVariant> cells;
    cells.reserve(qsizetype(rs.RecordCount()) * columns.size());
    for (int row = 0; row < rs.RecordCount(); ++row) {
        const QDate born = db::toDate(rs.value(row, 4));
        const int age = born.isValid() ? text::completedYears(born, today) : -1;
        cells << rs.value(row, 0) << rs.value(row, 1) << rs.value(row, 2) << rs.value(row, 3)
              << (born.isValid() ? QVariant(born) : QVariant())
              << (age >= 0 ? QVariant(QString::number(age)) : QVariant()) << rs.value(row, 5).toString();
    }
    return db::Recordset(columns, cells);
}

// The master-file particulars that a registration from the master search
// starts from; one row, or none for an unknown hospital number.
db::Recordset sp_Adm_LoadPatient(db::Connection& c, const db::Args& a) {
    return c.query("select m.BirthDate, m2.BirthPlace, a.Town, m.ZipCode, cs.CivilStatus as CivilStatusName, "
                   "m.CivilStatus, m.HouseStreet, m.Barangay, m2.NationalityID, n.Nationality as NationalityName, "
                   "m2.ReligionID, r.Religion as ReligionName, m.PWDID as pwdid "
                   "from Patient_Data..tbMaster m "
                   "left join Patient_Data..tbMaster2 m2 on m2.HospNum = m.HospNum "
                   "join Patient_Data..vwPatientAddress a on a.HospNum = m.HospNum "
                   "left join Build_File..tbCoCivilStatus cs on cs.CivilStatusID = m.CivilStatus "
                   "left join Build_File..tbCoNationality n on n.NationalityID = m2.NationalityID "
                   "left join Build_File..tbCoReligion r on r.ReligionID = m2.ReligionID "
                   "where m.HospNum = ?",
                   {a.text(0).trimmed()});
}

// Records that a user let a patient with an unpaid bill be registered
// (hospital number, the validated user's ID), stamped with the server's time.
db::Recordset sp_Adm_SaveAdmitWithBalanceLogs(db::Connection& c, const db::Args& a) {
    const QString hospNum = a.text(0).trimmed();
    const QString user = a.text(1).trimmed();
    if (hospNum.isEmpty() || user.isEmpty())
        throw db::Error(QStringLiteral("A registration with an unpaid bill is logged with a hospital number and a user."));
    c.exec("insert into Patient_Data..tbAdmitWithBalanceLogs (HospNum, UserID, LogDate) values (?, ?, ?)",
           {hospNum, user, c.now()});
    return {};
}

// The patient's name ("LAST, FIRST MIDDLE") and complete address in one row
// (PxName, PxAddress), both Null for an unknown hospital number.
db::Recordset sp_Adm_GetPatientNameAddress(db::Connection& c, const db::Args& a) {
    const auto rs = c.query(QStringLiteral("select %1 as PxName, a.Address, m.ZipCode "
                                           "from Patient_Data..tbMaster m "
                                           "join Patient_Data..vwPatientAddress a on a.HospNum = m.HospNum "
                                           "where m.HospNum = ?")
                                .arg(QLatin1String(kPatientName)),
                            {a.text(0).trimmed()});
    const QStringList columns{QStringLiteral("PxName"), QStringLiteral("PxAddress")};
    if (rs.Eof()) return db::Recordset(columns, {QVariant(), QVariant()});
    QStringList parts;
    for (const char* field : {"Address", "ZipCode"}) {
        const QString part = rs.text(QLatin1String(field)).trimmed();
        if (!part.isEmpty()) parts << part;
    }
    return db::Recordset(columns, {rs.Fields("PxName"), parts.join(QStringLiteral(", "))});
}

// The unit's earlier dialysis registrations of inpatients ("I") or outpatients
// (any other letter, cash registrations included) whose stay has ended, by the
// start of the last name, hospital number and admission number, and, when the
// fifth value holds a date ("mm/dd/yyyy"), registered on that day. OPDStatus is
// "H" for a stay the hospital's records hold; Class is the room's class.
db::Recordset sp_ListPrevious_HemoPatient(db::Connection& c, const db::Args& a) {
    const bool inpatient = a.text(0).trimmed().toUpper() == QLatin1String("I");
    QString where = inpatient ? QStringLiteral("h.PatientType = 'I' and p.DcrDate is not null")
                              : QStringLiteral("coalesce(h.PatientType, '') <> 'I' and o.DcrDate is not null");
    db::Params params;
    const QDate day = text::parseDate(a.text(4).trimmed());
    if (day.isValid()) {
        where += QStringLiteral(" and h.AdmDate >= ? and h.AdmDate < ?");
        params << QDateTime(day, QTime(0, 0)) << QDateTime(day.addDays(1), QTime(0, 0));
    }
    params << db::namePrefix(a.text(1).trimmed()) << db::likePrefix(a.text(2).trimmed())
           << db::likePrefix(a.text(3).trimmed());
    return c.query(QStringLiteral("select h.HospNum as \"Hospital #\", h.IdNum as \"Admission #\", %1 as \"Patient Name\", "
                                  "h.AdmDate as \"admission date\", coalesce(p.DcrDate, o.DcrDate) as \"Discharged Date\", "
                                  "coalesce(p.BillingDate, o.BillingDate) as \"Billing Date\", "
                                  "h.PatientType as \"PatientType\", h.HemoNum as \"HemoNum\", "
                                  "case when h.PatientType = 'I' then 'H' else coalesce(o.OPDStatus, '') end as \"OPDStatus\", "
                                  "r.RoomClassID as \"Class\" "
                                  "from Hemodialysis..tbHemoMaster h "
                                  "left join Patient_Data..tbMaster m on m.HospNum = h.HospNum "
                                  "left join Patient_Data..tbPatient p on p.IdNum = h.IdNum "
                                  "left join Patient_Data..tbOutPatient o on o.IdNum = h.IdNum "
                                  "left join Build_File..tbCoRoom r on r.RoomID = p.RoomID "
                                  "where %2 and coalesce(h.OpdStatus, '') <> 'R' "
                                  "and %3 "
                                  "and h.HospNum like ? escape '\\' and h.IdNum like ? escape '\\' "
                                  "order by h.AdmDate desc, 3")
                       .arg(QLatin1String(kPatientName), where, lastNameStarts()),
                   params);
}

// The heading of a statement of account (hospital number, admission number):
// the stay's account, patient, address in two lines, company, hospital number, admission,
// discharge and billing dates and times as the statement prints them (the
// admission the nurse typed, as every paper prints it), room and its daily
// rate. Read from the admission or visit itself, the unit's latest registration
// of it giving the account where it has one: an inpatient the unit has not
// registered (picked from the current inpatients) still has the heading of
// the stay. No row for a number that is no stay of that patient.
db::Recordset sp_Hemo_PatientInfoForSOA(db::Connection& c, const db::Args& a) {
    const auto rs = c.query(QStringLiteral("select coalesce(h.AccountNum, s.AccountNum) as AccountNum, s.HospNum, %1 as PatientName, m.HouseStreet, m.Barangay, "
                                           "(select a.Town from Patient_Data..vwPatientAddress a where a.HospNum = s.HospNum) "
                                           "as Town, "
                                           "(select a.Province from Patient_Data..vwPatientAddress a "
                                           "where a.HospNum = s.HospNum) as Province, k.Company, coalesce(sa.AdmDate, h.AdmDate) as AdmDate, "
                                           "coalesce(p.DcrDate, o.DcrDate) as DcrDate, p.RoomID, r.RoomRate, "
                                           "coalesce(b.BillingDate, p.BillingDate, o.BillingDate) as BillDate "
                                           "from (select IdNum, HospNum, AccountNum from Patient_Data..tbPatient "
                                           "where HospNum = ? and IdNum = ? union all "
                                           "select IdNum, HospNum, AccountNum from Patient_Data..tbOutPatient "
                                           "where HospNum = ? and IdNum = ?) s "
                                           "left join Hemodialysis..tbHemoMaster h on h.HemoNum = "
                                           "(select x.HemoNum from Hemodialysis..tbHemoMaster x "
                                           "where x.HospNum = s.HospNum and x.IdNum = s.IdNum order by x.HemoNum desc limit 1) "
                                           "left join Patient_Data..tbMaster m on m.HospNum = s.HospNum "
                                           "left join Patient_Data..tbPatient p on p.IdNum = s.IdNum "
                                           "left join Patient_Data..tbOutPatient o on o.IdNum = s.IdNum "
                                           "left join Build_File..tbCoCompany k on k.AccountNum = coalesce(h.AccountNum, s.AccountNum) "
                                           "left join Hemodialysis..vwStayAdmission sa on sa.IdNum = s.IdNum "
                                           "left join Build_File..tbCoRoom r on r.RoomID = p.RoomID "
                                           "left join Billing..tbBills b on b.IdNum = s.IdNum limit 1")
                                .arg(QLatin1String(kPatientName)),
                            {a.text(0).trimmed(), a.text(1).trimmed(), a.text(0).trimmed(), a.text(1).trimmed()});
    const QStringList columns{QStringLiteral("AccountNum"), QStringLiteral("PatientName"), QStringLiteral("Address1"),
                              QStringLiteral("Address2"),   QStringLiteral("Company"),     QStringLiteral("HospNum"),
                              QStringLiteral("AdmDate"),
                              QStringLiteral("DcrDate"),    QStringLiteral("RoomID"),      QStringLiteral("RoomRate"),
                              QStringLiteral("AdmTime"),    QStringLiteral("DcrTime"),     QStringLiteral("BillDate"),
                              QStringLiteral("billTime")};
    if (rs.Eof()) return db::Recordset(columns, {});
    const auto joined = [&rs](const char* one, const char* two) {
        QStringList parts;
        for (const char* f : {one, two})
            if (!rs.text(QLatin1String(f)).trimmed().isEmpty()) parts << rs.text(QLatin1String(f)).trimmed();
        return parts.isEmpty() ? QVariant() : QVariant(parts.join(QStringLiteral(", ")));
    };
    const QVariant rate = rs.isNull(QStringLiteral("RoomRate"))
                              ? QVariant()
                              : QVariant(text::Money::fromDouble(rs.number(QStringLiteral("RoomRate"))).format());
    const QVariant company = rs.isNull(QStringLiteral("Company")) ? QVariant(QStringLiteral("PERSONAL")) : rs.Fields("Company");
    return db::Recordset(columns,
                         {rs.Fields("AccountNum"), rs.Fields("PatientName"), joined("HouseStreet", "Barangay"),
                          joined("Town", "Province"), company, rs.Fields("HospNum"), dateText(rs.Fields("AdmDate")),
                          dateText(rs.Fields("DcrDate")), rs.Fields("RoomID"), rate, timeText(rs.Fields("AdmDate")),
                          timeText(rs.Fields("DcrDate")), dateText(rs.Fields("BillDate")), timeText(rs.Fields("BillDate"))});
}

} // namespace

void registerPatientSearchProcedures(db::ProcedureRegistry& r) {
    r.add("Hemodialysis..spKidney_GetPatient", spKidney_GetPatient, 4);
    r.add("Patient_Data..sp_Adm_MasterPatientSearch", sp_Adm_MasterPatientSearch, 8);
    r.add("HemoDialysis..sp_Adm_LoadPatient", sp_Adm_LoadPatient, 1);
    r.add("Patient_data..sp_Adm_SaveAdmitWithBalanceLogs", sp_Adm_SaveAdmitWithBalanceLogs, 2);
    r.add("Patient_Data..sp_Adm_GetPatientNameAddress", sp_Adm_GetPatientNameAddress, 1);
    r.add("HEMODIALYSIS..sp_ListPrevious_HemoPatient", sp_ListPrevious_HemoPatient, 5);
    r.add("HEMODIALYSIS..sp_Hemo_PatientInfoForSOA", sp_Hemo_PatientInfoForSOA, 2);
}

} // namespace hospitaldb
