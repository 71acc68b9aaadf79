#include "StoredCharges.h"

#include <QMap>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <optional>

#include "charging/ChargePosting.h"
#include "charging/Pricing.h"
#include "platform/text/Format.h"

namespace charging {

namespace {

QString storedKey(const ChargeLine& l) {
    return l.dept.trimmed().toUpper() + QChar(0x1f) + l.item.trimmed().toUpper() + QChar(0x1f) + l.packageCode.trimmed();
}

// "CS 21004 x 3 (1,920.00)"
QString lineTold(const Charge& l) {
    return QStringLiteral("%1 %2 x %3 (%4)")
        .arg(l.dept.trimmed(), l.item.trimmed(), l.quantity.value.toString(),
             text::Format(l.amount.value, QStringLiteral("#,##0.00")));
}

bool sameAsPosted(const ChargeLine& a, const ChargeLine& b) {
    const QString* x[] = {&a.dept, &a.item, &a.description, &a.dosage, &a.quantity, &a.unitPrice,
                          &a.amount, &a.stat, &a.location, &a.packageCode, &a.packagePrice};
    const QString* y[] = {&b.dept, &b.item, &b.description, &b.dosage, &b.quantity, &b.unitPrice,
                          &b.amount, &b.stat, &b.location, &b.packageCode, &b.packagePrice};
    for (size_t i = 0; i < std::size(x); ++i)
        if (x[i]->trimmed() != y[i]->trimmed()) return false;
    return true;
}

// The units added to a posted line since, at its price: the line as posted with
// only its quantity raised. Nothing for any other change.
std::optional<ChargeLine> unitsAdded(const ChargeLine& posted, const ChargeLine& now) {
    const QString* x[] = {&posted.dosage, &posted.unitPrice, &posted.stat, &posted.location, &posted.packagePrice};
    const QString* y[] = {&now.dosage, &now.unitPrice, &now.stat, &now.location, &now.packagePrice};
    for (size_t i = 0; i < std::size(x); ++i)
        if (x[i]->trimmed() != y[i]->trimmed()) return std::nullopt;
    const Charge p = read(posted), n = read(now);
    if (!p.quantity.number || !n.quantity.number || !(n.quantity.value > p.quantity.value)) return std::nullopt;
    if (!(n.amount.value > p.amount.value)) return std::nullopt;
    ChargeLine more = now;
    more.quantity = (n.quantity.value - p.quantity.value).toString();
    more.amount = plainNumber(n.amount.value - p.amount.value);
    return more;
}

} // namespace

StoredSplit splitStored(const ChargeContext& ctx, const QString& slip, const QList<ChargeLine>& sent,
                        const QList<ChargeLine>& now) {
    // What the stored posting wrote: the lines complete for saving then, each told
    // in the slip's order as it stands, or as changed or removed since.
    QList<int> unmatched = linesToPost(ctx, read(sent)).complete;
    QMap<int, QString> held;
    for (int i : unmatched)
        held.insert(i, lineTold(read(sent[i])) +
                           QStringLiteral(", which you removed since: cancel it from the List of Charges Entered to "
                                          "take it back"));
    StoredSplit split;
    QStringList leftSaid;
    for (const ChargeLine& line : now) {
        if (!line.hasEntries()) continue;
        const auto match = std::find_if(unmatched.begin(), unmatched.end(), [&](int i) { return storedKey(sent[i]) == storedKey(line); });
        if (match == unmatched.end()) {
            split.left << line;
            leftSaid << lineTold(read(line));
            continue;
        }
        const int i = *match;
        unmatched.erase(match);
        const Charge was = read(sent[i]);
        held[i] = lineTold(was);
        if (sameAsPosted(sent[i], line)) continue;
        if (const auto more = unitsAdded(sent[i], line)) {
            split.left << *more;
            leftSaid << QStringLiteral("%1, the units you added to the %2 stored")
                            .arg(lineTold(read(*more)), was.quantity.value.toString());
            continue;
        }
        const Charge changed = read(line);
        held[i] += QStringLiteral(", which you changed to x %1 (%2) since: cancel it from the List of Charges Entered "
                                  "and charge it again to change it")
                       .arg(changed.quantity.value.toString(), text::Format(changed.amount.value, QStringLiteral("#,##0.00")));
    }
    split.stored = QStringLiteral("charge slip %1: %2").arg(slip.trimmed(), QStringList(held.values()).join(QStringLiteral("; ")));
    split.leftSaid = leftSaid.join(QStringLiteral("; "));
    return split;
}

} // namespace charging
