#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>

namespace hospitaldb {

/// A keeper's file or word refused, in words that name the file, the line and the
/// column and never repeat a value.
class WardDataRefused : public std::exception {
public:
    explicit WardDataRefused(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

/// One record of a CSV file and the line it starts on (the header is line 1).
struct CsvRecord {
    int line = 0;
    QStringList fields;
};

/// The records of a CSV file as RFC 4180 writes them: fields apart by commas, a
/// field in double quotes may hold commas, line breaks and doubled quotes; lines end
/// in LF or CRLF. The file is UTF-8 (a byte order mark at its start is taken); a
/// line that is not is refused naming it, as is a quote out of place. `shownAs`
/// names the file in refusals.
QList<CsvRecord> parseCsv(const QByteArray& bytes, const QString& shownAs);
/// One record as a line of such a file (quoted where it must be), with its CRLF.
QByteArray csvLine(const QStringList& fields);

} // namespace hospitaldb
