#include "NameSearch.h"

#include "Connection.h"

#include <QHash>

#include <algorithm>

namespace db {

namespace {

// Which letters count as marked: those of Latin-1 and Latin Extended-A that are
// a plain letter with accents (Á, Ñ, Ç, Å, Ă, Ő...), and the few written with a
// stroke through them. The table stays short, since PostgreSQL's translate()
// looks each character up in it.
struct MarkTable {
    QString marked, plain;
    QHash<char16_t, char16_t> toPlain;
};

MarkTable buildMarkTable() {
    MarkTable t;
    const auto add = [&t](char16_t marked, char16_t plain) {
        t.marked += QChar(marked);
        t.plain += QChar(plain);
        t.toPlain.insert(marked, plain);
    };
    for (char16_t u = 0xC0; u <= 0x17F; ++u) {
        const QString parts = QString(QChar(u)).normalized(QString::NormalizationForm_D);
        if (parts.size() < 2 || parts.at(0).unicode() >= 0x80 || !parts.at(0).isLetter())
            continue;
        if (std::all_of(parts.cbegin() + 1, parts.cend(), [](QChar c) { return c.category() == QChar::Mark_NonSpacing; }))
            add(u, parts.at(0).unicode());
    }
    const std::pair<char16_t, char16_t> stroked[] = {{u'Ø', u'O'}, {u'ø', u'o'}, {u'Đ', u'D'}, {u'đ', u'd'},
                                                     {u'Ħ', u'H'}, {u'ħ', u'h'}, {u'Ł', u'L'}, {u'ł', u'l'},
                                                     {u'Ŧ', u'T'}, {u'ŧ', u't'}};
    for (const auto& [marked, plain] : stroked)
        add(marked, plain);
    return t;
}

const MarkTable& markTable() {
    static const MarkTable table = buildMarkTable();
    return table;
}

} // namespace

QString withoutMarks(const QString& text) {
    const auto& map = markTable().toPlain;
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 0xC0) c = QChar(map.value(c.unicode(), c.unicode()));
    return out;
}

QString unmarked(const QString& expression) {
    // The table holds letters only, so it is quoted as it is.
    const MarkTable& t = markTable();
    return QStringLiteral("translate(%1, '%2', '%3')").arg(expression, t.marked, t.plain);
}

QString nameStartsWith(const QString& expression) {
    return unmarked(expression) + QStringLiteral(" like ? escape '\\'");
}

QString namePrefix(const QString& typed) { return likePrefix(withoutMarks(typed)); }

QList<std::pair<QString, QString>> firstLetterRanges(const QString& text) {
    const QString typed = text.trimmed();
    if (typed.isEmpty() || typed.at(0).isSurrogate()) return {};
    const QChar head = typed.at(0);
    const QChar plain = withoutMarks(QString(head)).at(0);
    QList<char16_t> firsts{head.toUpper().unicode(), head.toLower().unicode(), plain.toUpper().unicode(),
                           plain.toLower().unicode()};
    const MarkTable& t = markTable();
    for (auto it = t.toPlain.cbegin(); it != t.toPlain.cend(); ++it)
        if (it.value() == plain.toUpper().unicode() || it.value() == plain.toLower().unicode()) firsts << it.key();
    std::sort(firsts.begin(), firsts.end());
    firsts.erase(std::unique(firsts.begin(), firsts.end()), firsts.end());

    QList<std::pair<QString, QString>> ranges;
    for (qsizetype i = 0; i < firsts.size();) {
        qsizetype j = i;
        while (j + 1 < firsts.size() && firsts[j + 1] == firsts[j] + 1) ++j;
        ranges.append({QString(QChar(firsts[i])), QString(QChar(char16_t(firsts[j] + 1)))});
        i = j + 1;
    }
    return ranges;
}

} // namespace db
