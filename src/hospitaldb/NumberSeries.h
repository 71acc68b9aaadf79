#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace db {
class Connection;
class Recordset;
struct Statement;
}

// The hospital's number series (charge slips, requests, assessments, credit
// memos, visits, hospital and dialysis numbers, ...) and the one way they are
// drawn: the counter steps with one atomic statement inside the caller's
// transaction, and a number that a row already holds is never given out again.
namespace hospitaldb {

/// A number series: its counter, the form of its numbers, and the places (table
/// and column) that keep a number once it is given. Names come from code.
struct NumberSeries {
    QString counterTable;        ///< "Db..table" holding the counter row
    QString counterColumn;
    QString where;               ///< picks the counter row when the table has several
    QVariantList whereParams;
    QString prefix, suffix;      ///< "C" + 1234 + "K"
    int width = 0;               ///< digits, zero-padded to this width
    int offset = 0;              ///< the number is the counter after its step plus this
    /// Every draw is above the largest number held (the series never fills a gap).
    bool aboveLargest = false;
    struct Place {
        QString table, column;
    };
    QList<Place> usedIn;

    QString format(qint64 n) const;
    /// The number a stored text holds when it has this series' form.
    std::optional<qint64> parse(const QString& text) const;
};

/// Draws the series' next number that none of its places holds yet, in the
/// caller's transaction (a failed save gives it back). A missing counter row is
/// a db::Error, never an empty number.
QString drawNumber(db::Connection& c, const NumberSeries& s);
/// The same, or nothing (and nothing drawn) when the series has no counter row:
/// the caller tells of it, at no round trip of its own.
std::optional<QString> drawNumberIfCounted(db::Connection& c, const NumberSeries& s);

/// The next number of each series given (a series named twice gives two), drawn
/// together: one round trip where the series allow it, whatever their count.
QStringList drawNumbers(db::Connection& c, const QList<NumberSeries>& series);

/// A draw sent with other statements of the caller's transaction, in one round
/// trip: drawStatements gives its statements (none for a series that must be
/// drawn alone), and drawnNumber reads its number from their answers, in order
/// (drawing again, alone, when a place already holds it). Nothing, and nothing
/// drawn, when the series has no counter row and `noCounterIsNone`; else a
/// missing counter row is a db::Error.
QList<db::Statement> drawStatements(const NumberSeries& s);
std::optional<QString> drawnNumber(db::Connection& c, const NumberSeries& s, const QList<db::Recordset>& answers,
                                   bool noCounterIsNone = false);
/// The same for several series, drawn as drawNumbers draws them: their statements
/// in turn, and the numbers from their answers, in the series' order.
QList<db::Statement> drawStatements(const QList<NumberSeries>& series);
QStringList drawnNumbers(db::Connection& c, const QList<NumberSeries>& series, const QList<db::Recordset>& answers);

/// Moves the counter so that the next draw is above every number of the
/// series' form already held in its places (data loaded from elsewhere).
void raiseAboveUsed(db::Connection& c, const NumberSeries& s);

/// An all-digit series whose numbers live in one column: one more than the
/// larger of its counter (column LastNumber of counterTable's one row) and the
/// largest all-digit value of the column; other values never raise it.
qint64 drawNumberAbove(db::Connection& c, const QString& counterTable, const QString& table, const QString& column);
/// The same as one statement, to go with others (drawStatements'), and its number
/// read from the statement's answer.
db::Statement numberAboveStatement(const QString& counterTable, const QString& table, const QString& column);
qint64 numberAboveDrawn(const QString& counterTable, const db::Recordset& answer);

/// A new hospital number: eight digits with leading zeros, the next of
/// Patient_Data..tbLastHospNum above every person's all-digit number. A db::Error
/// when no number comes back or the eight digits are used up.
db::Statement hospitalNumberStatement();
QString hospitalNumberDrawn(const db::Recordset& answer);

/// The series of the unit, each with the places its numbers are kept.
namespace series {
/// "C" + the unit's slip counter + the suffix (the counter holds the next slip).
NumberSeries chargeSlip(const QString& suffix);
/// The tax-registered slips of a station and patient type ("I" or "O"), with
/// the prefix and width set up for them.
NumberSeries registeredSlip(db::Connection& c, const QString& station, const QString& patientType);
/// "KS" + the assessment counter (the counter holds the next number).
NumberSeries assessment();
/// The unit's request counter behind supply, medicine and examination requests.
NumberSeries request(const QString& prefix);
/// "KS" + the dialysis session counter (the counter holds the next number).
NumberSeries session();
NumberSeries creditMemo();
/// The pulmonary department's request numbers (the counter holds the next one).
NumberSeries pulmonaryRequest();
/// Outpatient visits: the counter's number followed by "B".
NumberSeries visit();
/// Every series of the unit's counters, as they are set up in a database.
QList<NumberSeries> all(db::Connection& c);
} // namespace series

} // namespace hospitaldb
