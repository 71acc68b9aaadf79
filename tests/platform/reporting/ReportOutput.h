#pragma once
// Reading back what a report wrote: the text of a PDF's pages (poppler's
// pdftotext), the parts of a spreadsheet file (unzip), a file's bytes.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace reporttest {

inline QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// The text of each page, laid out in lines as on paper.
inline QStringList pdfPages(const QString& file)
{
    QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

/// The lines of a page with runs of blanks shrunk to one, so that checks do not
/// depend on column widths.
inline QStringList lines(const QString& page)
{
    QStringList out;
    for (QString l : page.split(QLatin1Char('\n'))) {
        l = l.simplified();
        if (!l.isEmpty())
            out << l;
    }
    return out;
}

inline bool hasLine(const QString& page, const QString& line)
{
    return lines(page).contains(line);
}

inline QString zipEntry(const QString& file, const QString& entry)
{
    return run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
}

inline QByteArray fileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace reporttest
