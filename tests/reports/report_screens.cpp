// Writes the first page of every report file, opened on the demo unit as its
// window opens it, as a PNG into the folder given: report_screens <folder>
// [--pdf] (--pdf writes each whole report as a PDF beside its picture).
// A report that cannot be opened or drawn is named on the error output.
#include "ReportCatalogue.h"

#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "support/SessionDb.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cstdio>
#include "HemoPaths.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool pdf = argc == 3 && QByteArray(argv[2]) == "--pdf";
    if (argc != 2 && !pdf) {
        std::fprintf(stderr, "usage: report_screens <output folder> [--pdf]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    ui::MsgBoxScript answers;   // an opener's message is recorded, not shown
    testsupport::SessionDb db;
    db->pinClock(reporttest::kDemoClock);
    db.seedDemo();
    reporttest::prepareDemoSession();
    int failed = 0;
    for (const auto& e : reporttest::reportCatalogue()) {
        const QString out = QDir(folder).filePath(QStringLiteral("report-%1.png").arg(QFileInfo(e.file).completeBaseName()));
        try {
            if (!e.open(QStringLiteral(HEMO_REPORTS_DIR "/") + e.file))
                throw reporting::ReportError(answers.shown().empty() ? QStringLiteral("the opener refused it")
                                                                       : answers.shown().back().prompt);
            const auto paged = session::state().CurrentReport->render();
            if (!paged->pageImage(0, 110).save(out))
                throw reporting::ReportError(QStringLiteral("cannot write ") + out);
            if (pdf)
                paged->writePdf(out.chopped(4) + QStringLiteral(".pdf"));
            std::printf("%s\n", qPrintable(out));
        } catch (const db::Error& err) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(e.file), qPrintable(err.message()));
            ++failed;
        }
        session::state().CurrentReport.reset();
    }
    return failed == 0 ? 0 : 1;
}
