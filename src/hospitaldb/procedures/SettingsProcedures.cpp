#include "Procedures.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// The server compares texts without their trailing blanks; so do we.
QString trimRight(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// The holidays of today: a row per holiday (HolidayName, HolidayGreeting), none on
// an ordinary day. Callers that already read the clock pass their date so that one
// evaluation sees one instant; without a value the server's date is used.
db::Recordset Build_GetHolidayToday(db::Connection& c, const db::Args& a) {
    const QDate day = a.isNull(0) ? c.today() : a.date(0);
    if (!day.isValid())
        throw db::Error(QStringLiteral("Build_GetHolidayToday needs a date."));
    const db::Recordset rs = c.query(
        "select HolidayDate, HolidayName, HolidayGreeting, isFixed from Build_File..tbcoHolidays "
        "where HolidayDate = ? or isFixed = 1 order by HolidayDate, HolidayName",
        {day});

    QList<QVariant> cells;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        const QDate date = db::toDate(rs.value(row, "HolidayDate"));
        const bool fixed = db::toFlag(rs.value(row, "isFixed"));
        const bool today = date == day ||
                           (fixed && date.month() == day.month() && date.day() == day.day());
        if (today)
            cells << rs.value(row, "HolidayName") << rs.value(row, "HolidayGreeting");
    }
    return db::Recordset({QStringLiteral("HolidayName"), QStringLiteral("HolidayGreeting")}, cells);
}

// The first-visit rate (NewRate) of an outpatient line: department, item, rate class.
// No row when the item has none.
db::Recordset OPD_GetFirstRate(db::Connection& c, const db::Args& a) {
    return c.query("select NewRate from Patient_Data..tbOPDFirstRate "
                   "where RevenueID = ? and ItemID = ? and RateClass = ? limit 1",
                   {trimRight(a.text(0)), trimRight(a.text(1)), trimRight(a.text(2))});
}

} // namespace

void registerSettingsProcedures(db::ProcedureRegistry& r) {
    r.add("Build_File..Build_GetHolidayToday", Build_GetHolidayToday, -1);
    r.add("Patient_Data..OPD_GetFirstRate", OPD_GetFirstRate, 3);
}

} // namespace hospitaldb
