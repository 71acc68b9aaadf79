/*
 * Holds the range rules of the sheet's clinical numbers and tests typed or stored text against
 * them. One table, built at first use and sorted by field number, serves both checkNumbers, which
 * walks a whole record, and ruleOf, which searches for one field. Every verdict comes from
 * numberFault, so a box tested through readingCheck and a record tested before a save get the same
 * answer and words.
 */
#include "TreatmentNumberRules.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

#include "dialysis/clsSaveTreatmentRecord.h"

namespace treatment {

namespace {

// The weights, rates, pressures and vital signs of the sheet, each with the range
// a reading can plausibly have.
std::vector<NumberRule> makeRules() {
    std::vector<NumberRule> out = {
        {number_DryWeight, "Dry Weight", 1, 300, false},
        {number_WtPreHD, "Wt. Pre HD", 1, 300, false},
        {number_WtPostHD, "Wt. Post HD", 1, 300, false},
        {number_UFV, "UFG", 0, 10000, false},
        {number_BFR, "BFR", 0, 600, false},
        {number_DFR, "DFR", 0, 1000, false},
    };
    // Adding r to the first field's number relies on the four rows of a reading having consecutive
    // numbers in the record.
    for (int r = 0; r < 4; ++r) {
        out.push_back({number_Bfr1 + r, "BFR", 0, 600, false});
        out.push_back({number_AP1 + r, "AP", -500, 500, false});
        out.push_back({number_VP1 + r, "VP", 0, 500, false});
        out.push_back({number_TMP1 + r, "TMP", -200, 700, false});
    }
    for (int r = 0; r < 10; ++r) {
        out.push_back({number_BP1 + r, "BP", 20, 300, true});
        out.push_back({number_CR1 + r, "CR", 20, 250, false});
        out.push_back({number_RR1 + r, "RR", 4, 80, false});
        out.push_back({number_TEMP1 + r, "Temp", 30, 45, false});
    }
    // In the record's order, so the first fault is the first on the sheet's record.
    std::sort(out.begin(), out.end(), [](const NumberRule& a, const NumberRule& b) { return a.field < b.field; });
    return out;
}

const std::vector<NumberRule>& rules() {
    // Built once and never changed afterwards, so the pointers ruleOf hands out stay valid.
    static const std::vector<NumberRule> kRules = makeRules();
    return kRules;
}

} // namespace

QString rangeMessage(const char* label, double min, double max) {
    return QStringLiteral("%1 must be a number from %2 to %3.")
        .arg(QString::fromLatin1(label), QString::number(min), QString::number(max));
}

bool inRange(const QString& text, double min, double max) {
    if (!isPlainNumber(text)) return false;
    const double v = text.trimmed().toDouble();
    return v >= min && v <= max;
}

bool isPlainNumber(const QString& text) {
    // A digit is needed on at least one side of the point: "12." and ".5" match, "." does not.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    return number.match(text).hasMatch();
}

QString numberFault(const QString& value, const NumberRule& rule) {
    if (value.trimmed().isEmpty()) return {};
    if (rule.bloodPressure) {
        const QStringList parts = value.split(QLatin1Char('/'));
        // "120/80" gives two parts, each tested from 20 to 300; "120" gives one part and "120/" an
        // empty second one, so both are refused.
        if (parts.size() != 2 || !inRange(parts[0], rule.min, rule.max) || !inRange(parts[1], rule.min, rule.max))
            return QStringLiteral("%1 must be systolic/diastolic, e.g. 120/80.").arg(QString::fromLatin1(rule.label));
        return {};
    }
    return inRange(value, rule.min, rule.max) ? QString() : rangeMessage(rule.label, rule.min, rule.max);
}

ui::ValueCheck readingCheck(const NumberRule& rule) {
    // The rule is captured by copy, so the check may outlive the caller's rule; the label is still
    // a pointer, and its text must last as long.
    return [rule](const QString& value) { return numberFault(value, rule); };
}

NumberFault checkNumbers(const clsSaveTreatmentRecord& record) {
    for (const NumberRule& rule : rules()) {
        const QString message = numberFault(record.value(rule.field), rule);
        if (!message.isEmpty()) return {rule.field, message};
    }
    return {};
}

const NumberRule* ruleOf(int field) {
    const auto& all = rules();
    // The binary search depends on the sort by field in makeRules.
    const auto it = std::lower_bound(all.begin(), all.end(), field, [](const NumberRule& r, int f) { return r.field < f; });
    return it != all.end() && it->field == field ? &*it : nullptr;
}

} // namespace treatment
