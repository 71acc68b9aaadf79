/*
 * Turns the grid's text lines into typed charges, and classes a line by its department code and a
 * patient by the form of the number, without touching the database.
 */
#include "ChargeLine.h"

#include "platform/text/Val.h"

namespace charging {

bool ChargeLine::hasEntries() const {
    // The id and priceFromAmount are left out, so a row holding only those, or only spaces, still
    // counts as empty.
    for (const QString* v : {&dept, &item, &description, &dosage, &quantity, &unitPrice, &amount, &stat, &location,
                             &packageCode, &packagePrice})
        if (!v->trimmed().isEmpty()) return true;
    return false;
}

Charge read(const ChargeLine& l) {
    // Filled by position, so the order must follow Charge's members.
    return Charge{l.dept,     l.item,      l.description, l.dosage,       l.stat,          l.location, l.packageCode,
                  l.quantity, l.unitPrice, l.amount,      l.packagePrice, l.hasEntries(),
                  l.priceFromAmount || !l.packagePrice.trimmed().isEmpty()};
}

QList<Charge> read(const QList<ChargeLine>& lines) {
    QList<Charge> out;
    out.reserve(lines.size());
    for (const ChargeLine& l : lines) out << read(l);
    return out;
}

LineKind lineKind(const QString& dept, bool stockDepartment, const QString& packageDept) {
    if (stockDepartment) return LineKind::Stock;
    static const QStringList kRadiology{"WC", "MI", "MM", "US", "CT", "XR"};
    if (dept == QLatin1String("LB")) return LineKind::Laboratory;
    if (kRadiology.contains(dept)) return LineKind::Radiology;
    if (dept == QLatin1String("PA")) return LineKind::Pulmonary;
    if (dept == QLatin1String("MD")) return LineKind::Doctor;
    // Without the empty test, a blank department would match an unset package department and
    // become Package instead of Other.
    if (!packageDept.isEmpty() && dept == packageDept) return LineKind::Package;
    if (dept == QLatin1String("SM")) return LineKind::Discount;
    return LineKind::Other;
}

QString patientTypeOf(const QString& idNum) {
    // "12345 " gives "I", "12345B" gives "O".
    return text::IsNumeric(idNum.trimmed()) ? QStringLiteral("I") : QStringLiteral("O");
}

} // namespace charging
