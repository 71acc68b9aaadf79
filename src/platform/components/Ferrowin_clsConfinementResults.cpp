/*
 * Gives the medicines or the examinations of one stay, according to a kind code.
 * GetConfinementResults sends kind "1" to the stock-card query and the three imaging kinds to one
 * shared radiology query that differs only in its section code. Both helpers copy the rows into a
 * new recordset with display titles and formatted values.
 */
#include "Ferrowin_clsConfinementResults.h"

#include "platform/db/Connection.h"
#include "platform/reporting/RichText.h"
#include "platform/text/Dates.h"
#include "platform/text/Format.h"

namespace Ferrowin {

namespace {

// The left join keeps a movement whose item is not in the master table; its item code then stands
// in for the name. StockCardID settles the order of movements with equal times.
constexpr auto kMedicinesIssued =
    "select s.TransDate, coalesce(i.DrugName, s.ItemID) as DrugName, s.Dosage, s.Quantity "
    "from Inventory..tbInvStockCard s left join Inventory..tbInvMaster i on i.ItemID = s.ItemID "
    "where s.IdNum = ? and s.InventoryType = 'PH' order by s.TransDate, s.StockCardID";
constexpr auto kExaminations =
    "select ExamName, TransDate, Interpretation from Radiology..tbRadioResult "
    "where IdNum = ? and RevenueID = ? order by TransDate, RadioResultID";

// A quantity as plain decimal text: "2", "0.5", "-1".
QString plainNumber(const QVariant& v) {
    // Fifteen significant digits drop trailing zeros and the noise of binary fractions, so 0.1 +
    // 0.2 shows as "0.3". A null gives an empty text, not "0".
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15);
}

db::Recordset medicines(db::Connection& c, const QString& idNum) {
    db::Recordset rs = c.query(kMedicinesIssued, {idNum});
    QList<QVariant> cells;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QDateTime at = rs.dateTime("TransDate");
        // A movement without a valid date keeps its row, with an empty date text.
        cells << (at.isValid() ? text::GeneralDate(at.date(), at.time()) : QString()) << rs.text("DrugName")
              << rs.text("Dosage") << plainNumber(rs.Fields("Quantity"));
    }
    return db::Recordset({QStringLiteral("TransDate"), QStringLiteral("Drug Name"), QStringLiteral("Dosage"),
                          QStringLiteral("Quantity")},
                         cells);
}

// The section is matched against RevenueID, and the date is shown without its time.
db::Recordset examinations(db::Connection& c, const QString& idNum, const QString& section) {
    db::Recordset rs = c.query(kExaminations, {idNum, section});
    QList<QVariant> cells;
    for (; !rs.Eof(); rs.MoveNext())
        cells << rs.text("ExamName") << text::serverDate(rs.dateTime("TransDate").date())
              << reporting::richTextPlain(rs.Fields("Interpretation"));
    return db::Recordset({QStringLiteral("Examination"), QStringLiteral("Exam. Date"), QStringLiteral("INTERPRETATION")},
                         cells);
}

} // namespace

db::Recordset clsConfinementResults::GetConfinementResults(db::Connection& connection, const QString& idNum,
                                                           const QString& kind) {
    const QString id = idNum.trimmed();
    if (kind == QLatin1String(kMedicines))
        return medicines(connection, id);
    // The radiology program keeps each section's results under its department code.
    if (kind == QLatin1String(kXray))
        return examinations(connection, id, QStringLiteral("XR"));
    if (kind == QLatin1String(kUltrasound))
        return examinations(connection, id, QStringLiteral("UL"));
    if (kind == QLatin1String(kCTScan))
        return examinations(connection, id, QStringLiteral("CT"));
    throw db::Error(QStringLiteral("The confinement results of kind \"%1\" are not kept here.").arg(kind));
}

} // namespace Ferrowin
