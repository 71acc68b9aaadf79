// Starts the program as far as the sign-in dialog, as the program does (same
// files kept, same database preparation), then closes the dialog. Prints "MESSAGE <text>" for
// every message shown (each answered Yes) and "SIGN-IN" when the sign-in dialog
// came up. Exit code 0 when it did, 1 otherwise. Usage:
//   startup_probe [settings file]
// Without a settings file the embedded database at its default place is used.
// With HEMO_PROBE_EXPORT naming a folder, a paper is then exported there as the
// nurse exports one (census.pdf, census.rtf, census.xlsx).
#include "app/Startup.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/components/ComponentSettings.h"
#include "platform/db/Log.h"
#include "platform/reporting/DataSheet.h"
#include "platform/reporting/Dialogs.h"
#include "platform/reporting/PagedReport.h"
#include "platform/ui/MsgBox.h"

#include "platform/ui/Application.h"
#include <QDialog>
#include <QDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    ui::Application app(argc, argv);
    db::logBesideDatabase();
    app::setApplicationInfo();
    LUMORA_User::clsCurrentUser::setDatabasePreparer(app::prepareDatabase);
    reporting::CommonDialog::keepLastFolderIn(LUMORA_User::ComponentSettings::userFile());
    ui::MsgBoxScript boxes{ui::AnswerYes, ui::AnswerYes, ui::AnswerYes};

    LUMORA_User::clsCurrentUser user;
    if (argc > 1) user.setSettingsFile(QString::fromLocal8Bit(argv[1]));
    bool signIn = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            signIn = true;
            d->reject();
        }
    });
    watch.start(5);
    user.ShowMain();
    for (const auto& b : boxes.shown()) std::printf("MESSAGE %s\n", b.prompt.simplified().toUtf8().constData());
    if (signIn) std::printf("SIGN-IN\n");
    const QString exports = qEnvironmentVariable("HEMO_PROBE_EXPORT");
    if (signIn && !exports.isEmpty()) {
        reporting::PagedReport::Input paper;
        paper.title = QStringLiteral("Census");
        paper.bodyHtml = QStringLiteral("<p>Census of the day</p>");
        const reporting::PagedReport report(paper);
        report.writePdf(QDir(exports).filePath(QStringLiteral("census.pdf")));
        report.writeRichText(QDir(exports).filePath(QStringLiteral("census.rtf")));
        reporting::writeDataWorkbook(QDir(exports).filePath(QStringLiteral("census.xlsx")),
                                     {paper.title, paper.bodyHtml, {}, {}, false});
    }
    std::fflush(stdout);
    return signIn ? 0 : 1;
}
