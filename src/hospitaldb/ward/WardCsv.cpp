/*
 * Turns the bytes of a CSV file into records, and a record back into a CSV line. parseCsv has the
 * bytes decoded line by line first, so that a refusal can name the line, then walks the text one
 * character at a time with flags that tell whether it stands inside quotes. A refusal is thrown as
 * WardDataRefused, and no records come back then. csvLine goes the other way and keeps no state.
 */
#include "WardCsv.h"

#include <QStringDecoder>

namespace hospitaldb {

namespace {

// The file's text; a line that is not UTF-8 is named (its bytes never shown).
QString decoded(const QByteArray& bytes, const QString& shownAs) {
    QByteArrayView rest(bytes);
    // A byte order mark left in place would become part of the first header name, which would then
    // match no column.
    if (rest.startsWith("\xEF\xBB\xBF")) rest = rest.sliced(3);
    QString text;
    text.reserve(rest.size());
    int line = 1;
    while (!rest.isEmpty()) {
        // An LF byte is never part of a longer UTF-8 sequence, so cutting here splits no
        // character.
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView one = end < 0 ? rest : rest.first(end + 1);
        // Stateless makes a sequence cut short at the end of the line an error at once; a decoder
        // with state would wait for more bytes.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text += utf8(one);
        if (utf8.hasError())
            throw WardDataRefused(QStringLiteral("%1, line %2: the line is not UTF-8 text (a file saved as Latin-1 or "
                                                 "Windows-1252?): save the file as UTF-8 and load it again.")
                                      .arg(shownAs)
                                      .arg(line));
        rest = rest.sliced(one.size());
        ++line;
    }
    return text;
}

} // namespace

QList<CsvRecord> parseCsv(const QByteArray& bytes, const QString& shownAs) {
    const QString text = decoded(bytes, shownAs);
    QList<CsvRecord> records;
    CsvRecord record;
    QString field;
    int line = 1;
    record.line = 1;
    // `any` tells a line that holds just "" (a record with one empty field) from a blank line (no
    // record).
    bool quoted = false, wasQuoted = false, any = false;
    const auto endField = [&] {
        record.fields << field;
        field.clear();
        wasQuoted = false;
    };
    const auto endRecord = [&] {
        endField();
        // A line with nothing on it (the file's last line break, a blank line) is no record.
        if (!(record.fields.size() == 1 && record.fields[0].isEmpty() && !any)) records << record;
        record = CsvRecord{};
        record.line = line;
        any = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'"') {
                // A doubled quote stands for one: "a""b" gives a"b. The second is skipped so that
                // it cannot close the field.
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else if (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
                continue;   // a line break inside quotes is kept as the program keeps them: LF
            } else {
                if (ch == u'\n') ++line;
                field += ch;
            }
            continue;
        }
        if (ch == u'"') {
            if (!field.isEmpty() || wasQuoted)
                throw WardDataRefused(QStringLiteral("%1, line %2: a double quote inside a field that does not begin "
                                                     "with one (a field with quotes goes in quotes, each doubled).")
                                          .arg(shownAs)
                                          .arg(line));
            quoted = wasQuoted = any = true;
        } else if (ch == u',') {
            endField();
            any = true;
        } else if (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            continue;
        } else if (ch == u'\n') {
            ++line;
            endRecord();
        } else {
            if (wasQuoted)
                throw WardDataRefused(QStringLiteral("%1, line %2: text after a field's closing double quote.")
                                          .arg(shownAs)
                                          .arg(line));
            field += ch;
            any = true;
        }
    }
    // An open quote swallows the rest of the file, so the refusal names the line its record starts
    // on, not the last one.
    if (quoted)
        throw WardDataRefused(QStringLiteral("%1, line %2: a field's double quote is never closed.")
                                  .arg(shownAs)
                                  .arg(record.line));
    // Ends a last line that has no line break; after a final line break it finds an empty line and
    // adds nothing.
    endRecord();
    return records;
}

QByteArray csvLine(const QStringList& fields) {
    QStringList out;
    for (const QString& f : fields) {
        // The test for an empty field also keeps front() and back() off an empty string.
        const bool quote = f.contains(u',') || f.contains(u'"') || f.contains(u'\n') || f.contains(u'\r') ||
                           (!f.isEmpty() && (f.front().isSpace() || f.back().isSpace()));
        out << (quote ? u'"' + QString(f).replace(u'"', QStringLiteral("\"\"")) + u'"' : f);
    }
    return out.join(u',').toUtf8() + "\r\n";
}

} // namespace hospitaldb
