/*
 * Works out what a charge posting sends and, once earlier tries turn out to be stored, what is
 * still to be posted. chargeTry keeps the lines together with the places of the complete ones, and
 * triedOf turns those into named values that can be compared. splitStored builds the same kind of
 * values from the present grid, passes them with the stored work to session::match, and lets each
 * line's fate decide whether it stays on screen and what the nurse is told. Both paths build their
 * lines through triedLine, so names and trimming agree.
 */
#include "StoredCharges.h"

#include <QMap>
#include <QStringList>

#include <optional>

#include "charging/ChargePosting.h"
#include "charging/Pricing.h"
#include "platform/text/Format.h"

namespace charging {

namespace {

// The names of a charge line's values, as the words name a change.
const QString kQuantityName = QStringLiteral("the quantity");
// These two names are keys as well as words: triedLine files values under them, unitsAdded looks
// the values up again, and splitStored filters the changed names by them.
const QString kAmountName = QStringLiteral("the amount");

// "CS 21004 x 3 (1,920.00)"
QString lineTold(const Charge& l) {
    return QStringLiteral("%1 %2 x %3 (%4)")
        .arg(l.dept.trimmed(), l.item.trimmed(), l.quantity.value.toString(),
             text::Format(l.amount.value, QStringLiteral("#,##0.00")));
}

// Department and item are upper-cased so that "cs" and "CS" give the same value. The values are
// the trimmed text of the line, while the told words come from the figures read out of it.
session::TriedLine triedLine(const ChargeLine& l) {
    const Charge c = read(l);
    return session::TriedLine{l.id,
                              {{QStringLiteral("the department"), l.dept.trimmed().toUpper(), true},
                               {QStringLiteral("the item"), l.item.trimmed().toUpper(), true},
                               {QStringLiteral("the description"), l.description.trimmed()},
                               {QStringLiteral("the dosage"), l.dosage.trimmed()},
                               {kQuantityName, l.quantity.trimmed()},
                               {QStringLiteral("the unit price"), l.unitPrice.trimmed()},
                               {kAmountName, l.amount.trimmed()},
                               {QStringLiteral("the stat"), l.stat.trimmed()},
                               {QStringLiteral("the location"), l.location.trimmed()},
                               {QStringLiteral("the package"), l.packageCode.trimmed()},
                               {QStringLiteral("the package price"), l.packagePrice.trimmed()}},
                              lineTold(c)};
}

// The units added to a posted line since, at its price: the line as posted with
// only its quantity raised (and its amount with it). Nothing for any other change.
std::optional<ChargeLine> unitsAdded(const ChargeLine& now, const session::HeldLine& posted, const QStringList& changed) {
    // One changed name besides quantity and amount is enough to rule the line out, because a line
    // for the difference could not express that change.
    for (const QString& name : changed)
        if (name != kQuantityName && name != kAmountName) return std::nullopt;
    const text::Figure<text::Quantity> was = text::Figure<text::Quantity>(session::valueOf(posted.line.fields, kQuantityName));
    const text::Figure<text::Money> wasAmount = text::Figure<text::Money>(session::valueOf(posted.line.fields, kAmountName));
    const Charge n = read(now);
    // Without a number on both sides there is no difference to take, and an equal or lowered
    // quantity adds no units.
    if (!was.number || !n.quantity.number || !(n.quantity.value > was.value)) return std::nullopt;
    // The amount must have risen too, or the added line would carry a zero or negative amount.
    // Example: 3 units at 1,920.00 raised to 5 at 3,200.00 pass both tests and give a line of 2
    // units at 1,280.00.
    if (!(n.amount.value > wasAmount.value)) return std::nullopt;
    ChargeLine more = now;
    more.id = 0;   // a line of its own
    more.quantity = (n.quantity.value - was.value).toString();
    // Taken as a difference of amounts, not as quantity times price, so the stored line and this
    // one add up to the amount on screen.
    more.amount = plainNumber(n.amount.value - wasAmount.value);
    return more;
}

} // namespace

// The places in posted index the full list of lines, so the list is kept whole and in order,
// incomplete lines included.
ChargeTry chargeTry(const ChargeContext& context, const QList<ChargeLine>& lines) {
    return ChargeTry{context.doctorId, context.doctorName, context.doctorId2, lines,
                     linesToPost(context, read(lines)).complete};
}

session::Tried triedOf(const ChargeTry& t) {
    session::Tried tried;
    tried.header = {{QStringLiteral("the requesting doctor"), (t.doctorId.trimmed() + QLatin1Char(' ') + t.doctorName.trimmed()).trimmed()},
                    {QStringLiteral("the second doctor"), t.doctorId2.trimmed()}};
    for (int i : t.posted) tried.lines << triedLine(t.lines[i]);
    return tried;
}

StoredSplit splitStored(const session::StoredWork& held, const ChargeTry& now) {
    session::Tried onScreen;
    // Only the header is wanted here, so the lines are left empty. They are added below from every
    // row with entries, since an incomplete row must also be matched to stay on screen.
    onScreen.header = triedOf(ChargeTry{now.doctorId, now.doctorName, now.doctorId2, {}, {}}).header;
    QList<int> rowOf;
    for (int i = 0; i < now.lines.size(); ++i) {
        if (!now.lines[i].hasEntries()) continue;
        onScreen.lines << triedLine(now.lines[i]);
        rowOf << i;
    }
    const session::Matched m = session::match(held, onScreen);
    // What each slip holds, in the order the stored tries posted them.
    QStringList slips;
    QMap<QString, QMap<int, QString>> heldSaid;   // by slip, by the line's place among the held ones
    for (int i = 0; i < held.lines().size(); ++i) {
        const session::HeldLine& h = held.lines()[i];
        if (!slips.contains(h.record)) slips << h.record;
        heldSaid[h.record][i] = h.line.told;
    }
    // Subtracts the start of the list from the line's address, so the pointer must lead into the
    // very array held.lines() gives. The result has to equal the key used in the loop above, or
    // words would be added to another line.
    const auto placeOf = [&held](const session::HeldLine* h) { return int(h - held.lines().data()); };
    StoredSplit split;
    QStringList leftSaid;
    for (const session::MatchedLine& l : m.lines) {
        // Null for a line no slip holds. The Removed and Changed cases write through it and so
        // rely on the match giving them a held line.
        QString* said = l.held ? &heldSaid[l.held->record][placeOf(l.held)] : nullptr;
        switch (l.fate) {
        // Nothing to do: the line's words are already in heldSaid, and not being put in left takes
        // it off the screen.
        case session::LineFate::Stored: break;
        case session::LineFate::New:
            split.left << now.lines[rowOf[l.now]];
            leftSaid << onScreen.lines[l.now].told;
            break;
        case session::LineFate::Removed:
            *said += QStringLiteral(", which you removed since: cancel it from the List of Charges Entered to take it back");
            break;
        case session::LineFate::Changed: {
            const ChargeLine& line = now.lines[rowOf[l.now]];
            // Tried first, because only a pure raise can be posted on. The held line's words then
            // stay as they are, since that line still stands as posted.
            if (const auto more = unitsAdded(line, *l.held, l.changed)) {
                split.left << *more;
                leftSaid << QStringLiteral("%1, the units you added to the %2 stored")
                                .arg(lineTold(read(*more)), session::valueOf(l.held->line.fields, kQuantityName).trimmed());
                break;
            }
            const Charge changed = read(line);
            // Quantity and amount are taken out because the sentence below states their new values
            // anyway; the other changes follow in brackets.
            QStringList others = l.changed;
            others.removeAll(kQuantityName);
            others.removeAll(kAmountName);
            const QString also = session::changesSaid(l.held->line.fields, onScreen.lines[l.now].fields, others);
            *said += QStringLiteral(", which you changed to x %1 (%2)%3 since: cancel it from the List of Charges "
                                    "Entered and charge it again to change it")
                         .arg(changed.quantity.value.toString(), text::Format(changed.amount.value, QStringLiteral("#,##0.00")),
                              also.isEmpty() ? QString() : QStringLiteral(" (") + also + QLatin1Char(')'));
            break;
        }
        }
    }
    QStringList stored;
    // The inner map is sorted by place, so each slip's lines are joined in the order they were
    // held.
    for (const QString& slip : std::as_const(slips))
        stored << QStringLiteral("charge slip %1: %2")
                      .arg(slip.trimmed(), QStringList(heldSaid.value(slip).values()).join(QStringLiteral("; ")));
    if (!m.headerChanged.isEmpty())
        stored << QStringLiteral("%1 since: the slip keeps the doctor it was posted with (cancel its lines from the List of Charges "
                                 "Entered and charge them again to change it)")
                      .arg(session::changesSaid(held.header(), onScreen.header, m.headerChanged));
    split.stored = stored.join(QStringLiteral("; "));
    split.leftSaid = leftSaid.join(QStringLiteral("; "));
    return split;
}

} // namespace charging
