#include "BoxLength.h"

#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QRegularExpression>
#include <QValidator>

#include <algorithm>

#include "platform/db/DeclaredLengths.h"
#include "platform/ui/Keys.h"

namespace ui {

namespace {

// The most a line box holds, in halves of characters; a box whose column takes
// text of any length takes as many whole characters as that always holds, so
// that what a paste brings past it is cut here, in words, and not by the box.
constexpr int kLineHolds = 32767;
constexpr int kMostCharacters = kLineHolds / 2;

// Cuts what does not fit from the text just typed or pasted (it ends at the
// cursor), whole characters only, and says so at the box: a key past the limit
// is refused with a sound and the limit shown. A validator may change the text
// it is given.
class CharacterLimit : public QValidator {
public:
    CharacterLimit(QObject* parent, int characters, const QString& pattern)
        : QValidator(parent), m_characters(characters),
          m_pattern(pattern.isEmpty() ? QRegularExpression() : QRegularExpression(QRegularExpression::anchoredPattern(pattern))) {}

    int characters() const { return m_characters; }

    State validate(QString& input, int& pos) const override {
        if (m_pattern.isValid() && !m_pattern.pattern().isEmpty() && !m_pattern.match(input).hasMatch())
            return Invalid;
        const int most = m_characters > 0 ? m_characters : kMostCharacters;
        qsizetype count = input.toUcs4().size();
        if (count > most)
            refuseKey(qobject_cast<QWidget*>(parent()), QStringLiteral("This box holds at most %1 characters.").arg(most));
        // The characters before the cursor, or the last ones when the cursor is at the start, cut whole.
        while (count > most) {
            const qsizetype end = pos > 0 ? pos : input.size();
            qsizetype start = end;
            for (; count > most && start > 0; --count)
                start -= start >= 2 && input.at(start - 1).isLowSurrogate() && input.at(start - 2).isHighSurrogate() ? 2 : 1;
            input.remove(start, end - start);
            if (pos > 0) pos = int(start);
        }
        return Acceptable;
    }

private:
    int m_characters;
    QRegularExpression m_pattern;
};

} // namespace

void setMaxCharacters(QLineEdit* box, int characters, const QString& pattern) {
    // Room for two halves per character: the box must not cut before the limit does.
    box->setMaxLength(characters > 0 ? std::min(2 * characters, kLineHolds) : kLineHolds);
    const auto* previous = dynamic_cast<const CharacterLimit*>(box->validator());
    box->setValidator(new CharacterLimit(box, characters, pattern));
    delete previous;
}

int maxCharacters(const QLineEdit* box) {
    const auto* limit = dynamic_cast<const CharacterLimit*>(box->validator());
    return limit ? limit->characters() : 0;
}

namespace {
constexpr auto kStoredIn = "storedIn";
constexpr auto kCellLengths = "cellLengths";
constexpr auto kCellsStoredIn = "cellsStoredIn";
constexpr auto kCellsStoredHold = "cellsStoredHold";   // what the column each was stored in declares
constexpr auto kCellsAlsoTake = "cellsAlsoTake";

// What a column declares, or the design's shorter length; 0 for any length.
int fittedLength(const QHash<QString, int>& declared, const QString& column, int atMost) {
    const int length = declared.value(column.toLower(), 0);
    return length > 0 && atMost > 0 ? std::min(length, atMost) : std::max(length, atMost);
}
} // namespace

void fitToColumns(db::Connection& c, const QString& table, const std::vector<StoredBox>& boxes) {
    const QHash<QString, int> declared = db::declaredLengths(c, table);
    for (const StoredBox& b : boxes) {
        const QString column = QLatin1String(b.column);
        setMaxCharacters(b.box, fittedLength(declared, column, b.atMost));
        b.box->setProperty(kStoredIn, QString(table + QLatin1Char('.') + column));
    }
}

QString storedColumn(const QWidget* box) { return box->property(kStoredIn).toString(); }

void fitCellsToColumns(db::Connection& c, const QString& table, QWidget* grid, const std::vector<StoredCell>& cells) {
    const QHash<QString, int> declared = db::declaredLengths(c, table);
    QList<int> lengths = grid->property(kCellLengths).value<QList<int>>();
    QStringList storedIn = grid->property(kCellsStoredIn).toStringList();
    QList<int> storedHold = grid->property(kCellsStoredHold).value<QList<int>>();
    for (const StoredCell& cell : cells) {
        if (cell.col < 0) continue;   // a value this grid has no column for
        if (cell.col >= lengths.size()) lengths.resize(cell.col + 1);
        if (cell.col >= storedIn.size()) storedIn.resize(cell.col + 1);
        if (cell.col >= storedHold.size()) storedHold.resize(cell.col + 1);
        int length = fittedLength(declared, cell.column, cell.atMost);
        QString& stored = storedIn[cell.col];
        // Fitted before to another column: the shorter length stops the typing, and
        // the column declared shorter is the one the cell is said to be stored in.
        int heldBefore = 0;
        if (!stored.isEmpty()) {
            const int before = lengths[cell.col];
            if (before > 0 && (length == 0 || before < length)) length = before;
            heldBefore = storedHold[cell.col];
        }
        const int holds = declared.value(cell.column.toLower(), 0);
        if (stored.isEmpty() || (holds > 0 && (heldBefore == 0 || holds < heldBefore))) {
            stored = table + QLatin1Char('.') + cell.column;
            storedHold[cell.col] = holds;
        }
        lengths[cell.col] = length;
    }
    grid->setProperty(kCellLengths, QVariant::fromValue(lengths));
    grid->setProperty(kCellsStoredIn, storedIn);
    grid->setProperty(kCellsStoredHold, QVariant::fromValue(storedHold));
}

void letCellsTake(db::Connection& c, const QString& table, QWidget* grid, int col, const QString& column) {
    QList<int> lengths = grid->property(kCellLengths).value<QList<int>>();
    const int other = db::declaredLengths(c, table).value(column.toLower(), 0);
    if (col < 0 || col >= lengths.size() || lengths[col] == 0) return;   // any length already
    lengths[col] = other > 0 ? std::max(lengths[col], other) : 0;
    grid->setProperty(kCellLengths, QVariant::fromValue(lengths));
    QStringList also = grid->property(kCellsAlsoTake).toStringList();
    if (col >= also.size()) also.resize(col + 1);
    also[col] = table + QLatin1Char('.') + column;
    grid->setProperty(kCellsAlsoTake, also);
}

QString alsoTakenColumn(const QWidget* grid, int col) { return grid->property(kCellsAlsoTake).toStringList().value(col); }

void setCellLengths(QWidget* grid, const std::vector<int>& lengths) {
    grid->setProperty(kCellLengths, QVariant::fromValue(QList<int>(lengths.begin(), lengths.end())));
    grid->setProperty(kCellsStoredIn, QStringList());
    grid->setProperty(kCellsStoredHold, QVariant());
}

int cellLength(const QWidget* grid, int col) {
    const QList<int> lengths = grid->property(kCellLengths).value<QList<int>>();
    return col >= 0 && col < lengths.size() ? std::max(lengths[col], 0) : 0;
}

QString storedColumn(const QWidget* grid, int col) {
    return grid->property(kCellsStoredIn).toStringList().value(col);
}

} // namespace ui
