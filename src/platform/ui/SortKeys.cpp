/*
 * Turns a column's cells into keys that compare quickly, then sorts row numbers by those keys.
 * set() stores for a row either a number from sortValue() or, failing that, the case-folded text;
 * order() must come after, as it reads what set() left. sortValue() tries a fast hand-written
 * reader first and hands what that refuses to the slower text parsers. movedRows() carries model
 * indexes over to their new rows once a sort is known.
 */
#include "platform/ui/SortKeys.h"

#include <QAbstractItemModel>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "platform/text/Dates.h"
#include "platform/text/Val.h"

namespace ui {

namespace {

// Marks a row without a value. NaN compares false with every number, so less() tests for it before
// comparing; otherwise the sort would get an inconsistent order.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// Two decimal places per field below the year make numeric order time order: 03/05/2024 2:07:09 PM
// gives 20240305140709. With four-digit years the result stays far below 2^53, so a double holds
// it exactly.
double packed(int y, int mo, int d, int h, int mi, int s) {
    return ((((double(y) * 100 + mo) * 100 + d) * 100 + h) * 100 + mi) * 100 + s;
}

// Reads up to maxDigits digits at i; -1 when there is none.
int digits(QStringView t, qsizetype& i, int maxDigits) {
    int value = 0, n = 0;
    while (i < t.size() && n < maxDigits && t[i] >= u'0' && t[i] <= u'9') {
        value = value * 10 + (t[i].unicode() - u'0');
        ++i;
        ++n;
    }
    return n ? value : -1;
}

void skipBlanks(QStringView t, qsizetype& i) {
    while (i < t.size() && t[i] == u' ')
        ++i;
}

// The windows' own form, read by hand: a sort of 100 000 rows reads 100 000 dates.
std::optional<double> fastDate(QStringView t) {
    qsizetype i = 0;
    skipBlanks(t, i);
    const int mo = digits(t, i, 2);
    if (mo < 1 || mo > 12 || i >= t.size() || t[i++] != u'/')
        return std::nullopt;
    const int d = digits(t, i, 2);
    if (d < 1 || d > 31 || i >= t.size() || t[i++] != u'/')
        return std::nullopt;
    const qsizetype yearStart = i;
    const int y = digits(t, i, 4);
    // Two-digit years stop here: "03/05/24" reads two digits, and sortValue() then tries
    // parseDateTime.
    if (y < 0 || i - yearStart != 4)
        return std::nullopt;
    skipBlanks(t, i);
    int h = 0, mi = 0, s = 0;
    // A date without a time keeps the zeros and so sorts as midnight.
    if (i < t.size()) {
        h = digits(t, i, 2);
        if (h < 0 || i >= t.size() || t[i++] != u':')
            return std::nullopt;
        mi = digits(t, i, 2);
        if (mi < 0 || mi > 59)
            return std::nullopt;
        if (i < t.size() && t[i] == u':') {
            ++i;
            s = digits(t, i, 2);
            if (s < 0 || s > 59)
                return std::nullopt;
        }
        skipBlanks(t, i);
        if (i < t.size()) {
            const QChar half = t[i].toUpper();
            if ((half != u'A' && half != u'P') || h < 1 || h > 12)
                return std::nullopt;
            ++i;
            if (i < t.size() && t[i].toUpper() == u'M')
                ++i;
            // 12 is the hour that wraps: 12 AM gives 0, 12 PM gives 12, and 1 PM gives 13.
            h = h % 12 + (half == u'P' ? 12 : 0);
            skipBlanks(t, i);
        }
        if (i != t.size() || h > 23)
            return std::nullopt;
    }
    return packed(y, mo, d, h, mi, s);
}

// "1,000.00", "-25.5", "  300 ": digits with thousands separators and one point.
std::optional<double> fastAmount(QStringView t) {
    qsizetype i = 0;
    skipBlanks(t, i);
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    qint64 mantissa = 0;
    int decimals = 0, count = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            // Seventeen digits fit a qint64, so the mantissa cannot overflow; a longer number is
            // left to text::toNumber.
            if (++count > 17)
                return std::nullopt;
            mantissa = mantissa * 10 + (c.unicode() - u'0');
            decimals += point ? 1 : 0;
        } else if (c == u',' && !point) {
            continue;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    skipBlanks(t, i);
    if (!count || i != t.size())
        return std::nullopt;
    // "1,234.50" arrives here as mantissa 123450 with 2 decimals, giving 1234.5.
    const double value = double(mantissa) / std::pow(10.0, decimals);
    return negative ? -value : value;
}

} // namespace

std::optional<double> sortValue(ColumnKind kind, QStringView text) {
    if (kind == ColumnKind::Date) {
        if (const auto v = fastDate(text))
            return v;
        // Other written forms (ISO, two-digit years) are rare; read them the slow way.
        const QDateTime dt = text.trimmed().isEmpty() ? QDateTime() : text::parseDateTime(text.toString());
        if (!dt.isValid())
            return std::nullopt;
        const QDate d = dt.date();
        const QTime t = dt.time();
        return packed(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    }
    if (kind == ColumnKind::Amount) {
        if (const auto v = fastAmount(text))
            return v;
        return text.trimmed().isEmpty() ? std::nullopt : text::toNumber(text.toString());
    }
    return std::nullopt;
}

// For Text, m_values stays empty and must not be indexed. m_texts has a slot per row whatever the
// kind, since order() takes the row count from it.
ColumnSortKeys::ColumnSortKeys(ColumnKind kind, int rows)
    : m_kind(kind), m_values(kind == ColumnKind::Text ? 0 : size_t(rows), kNoValue), m_texts(size_t(rows)) {}

void ColumnSortKeys::set(int row, const QString& text) {
    if (m_kind != ColumnKind::Text) {
        if (const auto v = sortValue(m_kind, text)) {
            m_values[size_t(row)] = *v;
            return;
        }
    }
    m_texts[size_t(row)] = text.toCaseFolded();
}

bool ColumnSortKeys::less(int a, int b) const {
    if (m_kind != ColumnKind::Text) {
        const double valueA = m_values[size_t(a)];
        const double valueB = m_values[size_t(b)];
        const bool hasA = !std::isnan(valueA), hasB = !std::isnan(valueB);
        if (hasA && hasB)
            return valueA < valueB;
        if (hasA != hasB)
            return hasB;   // a text without a value comes first
    }
    return m_texts[size_t(a)] < m_texts[size_t(b)];
}

std::vector<int> ColumnSortKeys::order(bool descending) const {
    std::vector<int> rows(m_texts.size());
    std::iota(rows.begin(), rows.end(), 0);
    // Swapping the arguments, rather than reversing an ascending result, keeps rows with equal
    // keys in their original order. Rows without a value come last here.
    if (descending)
        std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) { return less(b, a); });
    else
        std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) { return less(a, b); });
    return rows;
}

// newRow is indexed by old row, the inverse of what order() returns: an order of {2, 0, 1} means a
// newRow of {1, 2, 0}. The result matches `before` position by position, and the indexes in
// `before` must be valid.
QModelIndexList movedRows(const QAbstractItemModel& model, const QModelIndexList& before,
                          const std::vector<int>& newRow) {
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& p : before)
        after.append(model.index(newRow[size_t(p.row())], p.column()));
    return after;
}

} // namespace ui
