// A program started while another workstation upgrades the database says so on
// screen, with how far that upgrade is, for as long as it lasts; then it goes on.
// On a workstation's own database the other's program closed before its last step,
// and this one applies it; on a ward's server the keeper's upgrade ends (a
// workstation upgrades no server's schema).
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

#include "app/Startup.h"
#include "app/frmUpgradeWait.h"
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "hospitaldb/UpgradeTurn.h"
#include "support/Legibility.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"
#include "support/WidgetDriver.h"

TEST(UpgradeWait, TheStartSaysWhatItWaitsForUntilTheOtherUpgradeEnds) {
    testsupport::TestDb db{testsupport::TestDb::Schema::None};
    const auto steps = hospitaldb::embeddedSchemaSteps();
    const int latest = int(steps.size());
    hospitaldb::upgradeSchema(db.conn(), steps.mid(0, latest - 1));
    db.exec("insert into Patient_Data..tbHospitalInfo (Company) values ('The unit')");
    const auto program = db::Connection::open(db.settings());

    // The other workstation's upgrade, at its last step.
    auto other = std::make_unique<hospitaldb::UpgradeTurn>(db.conn(), hospitaldb::UpgradeProgress{});
    other->publish(latest, latest, 1200, 5000);
    const int poll = frmUpgradeWait::pollMilliseconds();
    frmUpgradeWait::setPollMilliseconds(10);
    QString shown;
    {
        testsupport::ModalAnswers road;
        road.drive(QStringLiteral("frmUpgradeWait"), [&](QWidget* wait) {
            shown = testsupport::find<QLabel>(wait, "lblWaiting")->text();
            EXPECT_EQ(hospitaldb::schemaVersion(*program), latest - 1) << "it did not wait";
            if (testsupport::TestDb::onPostgres()) hospitaldb::upgradeSchema(db.conn(), steps);
            other.reset();   // the other's program closes
        });
        app::prepareDatabase(*program, false);
    }
    frmUpgradeWait::setPollMilliseconds(poll);
    EXPECT_EQ(shown, QStringLiteral("Another workstation is upgrading the database to version %1. This program waits "
                                    "until it is done.\n\nSteps done: %2 of %1. Step %1: 1200 of 5000 rows placed.")
                         .arg(latest)
                         .arg(latest - 1));
    EXPECT_EQ(hospitaldb::schemaVersion(*program), latest);
}

// What the window says grows as the other upgrade tells how far it is (and in another
// font or at another scale a text takes more lines): every line of it shows, whatever
// it said before, and the window stays inside the screen.
TEST(UpgradeWait, EveryLineOfWhatTheWindowSaysShows) {
    const QString longest = hospitaldb::waitingText(QStringLiteral("hemodialysis upgrade 42/42 123456/9876543"));
    const QString texts[] = {
        QStringLiteral("Waiting."),
        hospitaldb::waitingText(QString()),
        hospitaldb::waitingText(QStringLiteral("hemodialysis upgrade 3/42")),
        longest,
        longest + QStringLiteral("\n\n") + longest,
        QStringLiteral("Waiting."),
    };
    frmUpgradeWait wait;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        wait.waitAWhile(text, 0);
        const QStringList faults = testsupport::legibilityFaults(&wait, "frmUpgradeWait") +
                                   testsupport::unreachableControls(&wait, "frmUpgradeWait");
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
    wait.close();
}
