#include "NumberSeries.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

qint64 drawNumberAbove(db::Connection& c, const QString& counterTable, const QString& table, const QString& column) {
    // Digits only: blanks, signs, exponents and decimal points never count as a number here.
    const QString largest = QStringLiteral("(select coalesce(max(cast(%2 as bigint)), 0) from %1 "
                                           "where %2 <> '' and trim(%2, '0123456789') = '')")
                                .arg(table, column);
    const QString sql = QStringLiteral("update %1 set LastNumber = "
                                       "case when LastNumber >= %2 then LastNumber else %2 end + 1 "
                                       "returning LastNumber")
                            .arg(counterTable, largest);
    db::Transaction tx(c);
    const db::Recordset rs = c.query(sql);
    if (rs.RecordCount() != 1)
        throw db::Error(QStringLiteral("The number series %1 has %2 counter rows instead of one.")
                            .arg(counterTable)
                            .arg(rs.RecordCount()));
    const qint64 n = rs.integer(QStringLiteral("LastNumber"));
    tx.commit();
    return n;
}

} // namespace hospitaldb
