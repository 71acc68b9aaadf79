#include "ColumnWidths.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace reporting {

std::vector<qreal> fittedWidths(const std::vector<ColumnNeed>& columns)
{
    const size_t n = columns.size();
    std::vector<qreal> width(n), whole(n);
    qreal total = 0, wholeTotal = 0, missing = 0, spare = 0;
    for (size_t c = 0; c < n; ++c) {
        width[c] = columns[c].width;
        whole[c] = std::max(columns[c].whole, columns[c].word);
        total += width[c];
        wholeTotal += whole[c];
        if (whole[c] > width[c])
            missing += whole[c] - width[c];
        else
            spare += width[c] - whole[c];
    }
    if (missing <= 0)
        return width;

    // Every value whole: the columns with room give in proportion to what they can spare.
    if (wholeTotal <= total) {
        std::vector<qreal> out(n);
        for (size_t c = 0; c < n; ++c)
            out[c] = whole[c] > width[c] ? whole[c] : width[c] - (width[c] - whole[c]) * missing / spare;
        return out;
    }

    // Not every value fits: the columns that fit shrink to their widest value,
    // the others keep their width (or their widest word) and share the room left,
    // the smaller needs met first.
    std::vector<qreal> out(n);
    qreal left = total;
    std::vector<size_t> wanting;
    for (size_t c = 0; c < n; ++c) {
        out[c] = whole[c] <= width[c] ? whole[c] : std::max(width[c], columns[c].word);
        left -= out[c];
        if (whole[c] > out[c])
            wanting.push_back(c);
    }
    if (left < 0)
        return {};
    std::sort(wanting.begin(), wanting.end(),
              [&](size_t a, size_t b) { return whole[a] - out[a] < whole[b] - out[b]; });
    for (size_t i = 0; i < wanting.size(); ++i) {
        const size_t c = wanting[i];
        const qreal given = std::min(whole[c] - out[c], left / qreal(wanting.size() - i));
        out[c] += given;
        left -= given;
    }
    // What no column needs stays where it was declared.
    if (left > 0 && !wanting.empty())
        out[wanting.back()] += left;
    return out;
}

namespace {

// A table of a set width (or of columns of set widths): its columns share that width.
bool hasSetWidth(const QTextTable& table)
{
    const QList<QTextLength> widths = table.format().columnWidthConstraints();
    return table.columns() > 1
        && (table.format().width().type() != QTextLength::VariableLength
            || (widths.size() == table.columns()
                && std::none_of(widths.begin(), widths.end(),
                                [](const QTextLength& l) { return l.type() == QTextLength::VariableLength; })));
}

// A block's widest line unwrapped and its widest word, as its lines are laid
// out; a block that wraps nowhere needs no more than it has.
std::pair<qreal, qreal> blockWidths(const QTextBlock& block, const QFont& font, QPaintDevice* device)
{
    const QTextLayout* laid = block.layout();
    const QString text = block.text();
    qreal widest = 0;
    bool wrapped = false;
    for (int i = 0; i < laid->lineCount(); ++i) {
        const QTextLine line = laid->lineAt(i);
        widest = std::max(widest, line.naturalTextWidth());
        const int end = line.textStart() + line.textLength();
        wrapped = wrapped || (end < text.size() && end > 0 && text[end - 1] != QChar::LineSeparator);
    }
    if (!wrapped)
        return {widest, 0};
    const auto measure = [&](bool words) {
        QTextLayout layout(text, font, device);
        layout.setFormats(block.textFormats());
        QTextOption option;
        option.setWrapMode(words ? QTextOption::WordWrap : QTextOption::NoWrap);
        layout.setTextOption(option);
        qreal w = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(words ? 0 : 1e9);
            w = std::max(w, line.naturalTextWidth());
        }
        layout.endLayout();
        return w;
    };
    return {measure(false), measure(true)};
}

// The width a block's lines have (a cell's content, less a right-aligned
// number's padding on its right).
qreal roomOf(const QTextBlock& block, QAbstractTextDocumentLayout& layout)
{
    const QTextLayout* laid = block.layout();
    if (laid && laid->lineCount() > 0)
        return laid->lineAt(0).width();
    return layout.blockBoundingRect(block).width();
}

// The tables that share their widths: one after the other, blank lines between.
std::vector<std::vector<QTextTable*>> lists(QTextDocument& doc)
{
    std::vector<std::vector<QTextTable*>> out;
    bool open = false;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            auto* table = qobject_cast<QTextTable*>(frame);
            if (!table || !hasSetWidth(*table)) {
                open = false;
                continue;
            }
            const auto& last = open ? out.back().back()->format() : QTextTableFormat();
            if (open && out.back().back()->columns() == table->columns()
                && last.columnWidthConstraints() == table->format().columnWidthConstraints())
                out.back().push_back(table);
            else
                out.push_back({table});
            open = true;
        } else if (!it.currentBlock().text().trimmed().isEmpty()) {
            open = false;
        }
    }
    return out;
}

struct Measured {
    std::vector<ColumnNeed> need;
    std::vector<qreal> padding;   // beside the widest content box of each column
};

// What the columns of a list have and need (only what they have, without values).
Measured measured(const std::vector<QTextTable*>& list, const QTextDocument& doc, bool values = true)
{
    auto* layout = doc.documentLayout();
    QPaintDevice* device = layout->paintDevice();
    const qreal pixel = device ? device->logicalDpiX() / 96.0 : 1.0;
    const int n = list.front()->columns();
    Measured out{std::vector<ColumnNeed>(size_t(n)), std::vector<qreal>(size_t(n), 0)};
    const auto eachCell = [&](const auto& visit) {
        for (size_t t = 0; t < list.size(); ++t)
            for (int r = 0; r < list[t]->rows(); ++r)
                for (int c = 0; c < n; ++c) {
                    const QTextTableCell cell = list[t]->cellAt(r, c);
                    if (cell.row() == r && cell.column() == c && cell.columnSpan() == 1)
                        visit(t, c, cell);
                }
    };
    // Each table's columns (a table whose cell holds a value that cannot be
    // narrower is widened there, and narrowed elsewhere): the list's column is
    // what its narrowest table gives it.
    std::vector<std::vector<qreal>> widths(list.size(), std::vector<qreal>(size_t(n), -1));
    std::vector<std::vector<qreal>> padding(list.size(), std::vector<qreal>(size_t(n), 0));
    eachCell([&](size_t t, int c, const QTextTableCell& cell) {
        const qreal room = roomOf(cell.firstCursorPosition().block(), *layout);
        if (room > widths[t][size_t(c)]) {
            widths[t][size_t(c)] = room;
            const QTextTableCellFormat f = cell.format().toTableCellFormat();
            const QTextTableFormat format = list[t]->format();
            const qreal left = f.hasProperty(QTextFormat::TableCellLeftPadding) ? f.leftPadding() : format.cellPadding();
            const qreal right = f.hasProperty(QTextFormat::TableCellRightPadding) ? f.rightPadding() : format.cellPadding();
            padding[t][size_t(c)] = (left + right) * pixel;
        }
    });
    for (size_t c = 0; c < size_t(n); ++c) {
        for (size_t t = 0; t < list.size(); ++t)
            if (widths[t][c] >= 0 && (out.need[c].width <= 0 || widths[t][c] < out.need[c].width)) {
                out.need[c].width = widths[t][c];
                out.padding[c] = padding[t][c];
            }
    }
    if (!values)
        return out;
    // What each cell's text needs beyond its room, as if its table's column were the list's.
    std::vector<qreal> whole(size_t(n), -1e9), word(size_t(n), -1e9);
    eachCell([&](size_t t, int c, const QTextTableCell& cell) {
        const QTextBlock last = cell.lastCursorPosition().block();
        const qreal shift = widths[t][size_t(c)] - out.need[size_t(c)].width;
        for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
            if (QTextCursor(b).currentTable() == list[t]) {
                const qreal room = roomOf(b, *layout) - shift;
                const auto [w, longest] = blockWidths(b, doc.defaultFont(), device);
                whole[size_t(c)] = std::max(whole[size_t(c)], w - room);
                word[size_t(c)] = std::max(word[size_t(c)], longest - room);
            }
            if (b == last)
                break;
        }
    });
    // A hair more than the text, so that rounding never wraps it.
    for (size_t c = 0; c < size_t(n); ++c) {
        ColumnNeed& need = out.need[c];
        need.whole = need.width + std::max(whole[c], -need.width) + pixel;
        need.word = need.width + std::max(word[c], -need.width) + pixel;
    }
    return out;
}

// The columns' widths as percentages of the table's, each moved by delta
// (layout units) from its width as laid out.
QList<QTextLength> moved(const Measured& m, const std::vector<qreal>& delta)
{
    qreal units = 0;
    for (size_t c = 0; c < m.need.size(); ++c)
        units += m.need[c].width + m.padding[c];
    QList<QTextLength> out;
    for (size_t c = 0; c < m.need.size(); ++c)
        out << QTextLength(QTextLength::PercentageLength,
                           std::max(0.1, 100 * (m.need[c].width + m.padding[c] + delta[c]) / units));
    return out;
}

} // namespace

void fitTableColumns(QTextDocument& doc)
{
    const auto all = lists(doc);
    if (all.empty())
        return;
    struct Change {
        const std::vector<QTextTable*>* list;
        QList<QTextLength> widths;
        std::vector<qreal> target;
    };
    std::vector<Change> changes;
    for (const auto& list : all) {
        Measured m = measured(list, doc);
        // (A column that only spanned cells stand in has no width of its own to start from.)
        if (std::any_of(m.need.begin(), m.need.end(), [](const ColumnNeed& n) { return n.width <= 0; }))
            continue;
        const std::vector<qreal> width = fittedWidths(m.need);
        if (width.empty())
            continue;
        std::vector<qreal> delta(width.size());
        bool changed = false;
        for (size_t c = 0; c < width.size(); ++c) {
            delta[c] = width[c] - m.need[c].width;
            changed = changed || std::abs(delta[c]) > 0.5;
        }
        if (changed)
            changes.push_back({&list, moved(m, delta), width});
    }
    if (changes.empty())
        return;
    const auto apply = [&doc, &changes] {
        doc.setLayoutEnabled(false);
        for (const Change& change : changes)
            for (QTextTable* table : *change.list) {
                QTextTableFormat f = table->format();
                f.setColumnWidthConstraints(change.widths);
                table->setFormat(f);
            }
        doc.setLayoutEnabled(true);
    };
    apply();
    // The percentages were worked out from the widths as laid out, where the
    // cells' rules are not counted: each is moved by what it still misses.
    for (int round = 0; round < 3; ++round) {
        bool again = false;
        for (Change& change : changes) {
            const Measured now = measured(*change.list, doc, false);
            qreal units = 0;
            for (size_t c = 0; c < now.need.size(); ++c)
                units += now.need[c].width + now.padding[c];
            for (size_t c = 0; c < now.need.size(); ++c) {
                const qreal error = change.target[c] - now.need[c].width;
                again = again || std::abs(error) > 2;
                QTextLength& width = change.widths[qsizetype(c)];
                width = QTextLength(QTextLength::PercentageLength, std::max(0.1, width.rawValue() + 100 * error / units));
            }
        }
        if (!again)
            break;
        apply();
    }
}

} // namespace reporting
