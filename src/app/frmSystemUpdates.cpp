/*
 * Builds a fixed-size modal dialog that states the program's version and how far the database's
 * schema has come. Everything happens in the constructor: the text is made once and is not
 * refreshed while the window is open.
 */
#include "frmSystemUpdates.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"

frmSystemUpdates::frmSystemUpdates(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSystemUpdates"));
    setWindowTitle(QStringLiteral("System Updates"));
    setModal(true);
    setFixedSize(ui::twips(5400), ui::twips(2100));
    lblVersion = ui::make<QLabel>(this, QStringLiteral("lblVersion"), 120, 120, 5160, 1260);
    lblVersion->setWordWrap(true);
    cmdClose = ui::make<QPushButton>(this, QStringLiteral("cmdClose"), 3960, 1500, 1215, 435);
    cmdClose->setText(QStringLiteral("&Close"));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &QDialog::accept));

    // The latest step is asked of the program itself, the current one of the session's database,
    // so session::db() must be usable before this window is built.
    const int latest = hospitaldb::latestSchemaVersion();
    const int step = hospitaldb::schemaVersion(session::db());
    lblVersion->setText(QStringLiteral("Program version %1, database schema step %2 of %3.\n"
                                       "A new version is installed on each workstation; its first start "
                                       "brings the database up to date.")
                            .arg(QCoreApplication::applicationVersion())
                            .arg(step)
                            .arg(latest));
}
