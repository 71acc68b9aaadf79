#pragma once
// The README as the tests read it: its parts, their fenced blocks and command lines.
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "HemoPaths.h"

namespace testsupport {

// The README's part under the heading `title` (empty when there is none).
inline QString readmePart(const QString& title) {
    QFile f(QStringLiteral(HEMO_SOURCE_DIR "/../README.md"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype from = text.indexOf(QStringLiteral("\n## %1\n").arg(title));
    if (from < 0) return {};
    return text.mid(from, text.indexOf(QLatin1String("\n## "), from + 1) - from);
}

// The README's fenced blocks of one kind ("sh", "ini") in `text`, line by line (a block
// inside a list's item without its indent).
inline QList<QStringList> fencedBlocks(const QString& text, const QString& kind) {
    QList<QStringList> blocks;
    static const QRegularExpression fence(QStringLiteral("```(\\w+)\n(.*?)```"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (auto m = fence.globalMatch(text); m.hasNext();) {
        const auto block = m.next();
        if (block.captured(1) != kind) continue;
        QStringList lines;
        for (const QString& line : block.captured(2).split(u'\n', Qt::SkipEmptyParts))
            if (!line.trimmed().isEmpty()) lines << line.trimmed();
        blocks << lines;
    }
    return blocks;
}

// A command line's words as the shell splits them (words in double quotes kept whole).
inline QStringList shellWords(const QString& line) {
    QStringList words;
    static const QRegularExpression word(QStringLiteral("\"([^\"]*)\"|(\\S+)"));
    for (auto m = word.globalMatch(line); m.hasNext();) {
        const auto w = m.next();
        words << (w.capturedStart(1) >= 0 ? w.captured(1) : w.captured(2));
    }
    return words;
}

} // namespace testsupport
