#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "UserWindowsFixture.h"
#include "platform/ui/MsgBox.h"
#include "session/frmDeletePassword.h"
#include "session/frmTrails.h"
#include "session/frmUserSetting.h"

using namespace testsupport;
using userwindows::UserWindowsTest;

namespace {

struct SupervisorPasswordTest : UserWindowsTest {
    /// The hospital row with the stored value; no row when withRow is false.
    void setStored(const QVariant& stored, bool withRow = true) {
        db.exec("delete from Patient_Data..tbHospitalInfo");
        if (withRow)
            db.exec("insert into Patient_Data..tbHospitalInfo (Company, OPDPassword) values (?, ?)",
                    {"Meridian General Hospital", stored});
    }

    /// Types the password into a shown gate and presses Enter.
    static void enter(frmDeletePassword& gate, const QString& password) {
        typeInto(find<QLineEdit>(&gate, "txtPassword"), password);
        pressKey(find<QLineEdit>(&gate, "txtPassword"), Qt::Key_Return);
    }
};

} // namespace

TEST_F(SupervisorPasswordTest, OnlyTheStoredPasswordPassesTheGate) {
    const QString hashed = hospitaldb::hashSecret(QStringLiteral("Sup3r'--%"));
    const struct {
        const char* why;
        QVariant stored;
        bool withRow;
        const char* typed;
        bool passes;
    } kCases[] = {
        {"the right password", hashed, true, "Sup3r'--%", true},
        {"another case", hashed, true, "SUP3R'--%", false},
        {"a blank before it", hashed, true, " Sup3r'--%", false},
        {"only its beginning", hashed, true, "Sup3r", false},
        {"a quote trick", hashed, true, "' or '1'='1", false},
        {"empty entry", hashed, true, "", false},
        {"NULL stored, empty entry", QVariant(), true, "", false},
        {"empty stored, empty entry", QString(""), true, "", false},
        {"no hospital row, empty entry", QVariant(), false, "", false},
        {"stored in clear is no hash", QString("Sup3r'--%"), true, "Sup3r'--%", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        setStored(c.stored, c.withRow);
        ui::MsgBoxScript answers;
        frmDeletePassword gate;
        gate.show();
        enter(gate, QString::fromLatin1(c.typed));
        EXPECT_EQ(gate.DeleteOK(), c.passes);
        EXPECT_EQ(gate.isVisible(), !c.passes) << "a wrong password keeps the gate open for another try";
        if (c.passes) {
            EXPECT_TRUE(answers.shown().empty());
        } else {
            ASSERT_EQ(answers.shown().size(), 1u);
            EXPECT_EQ(answers.shown()[0].prompt, "Password not valid!");
            EXPECT_EQ(answers.shown()[0].buttons, ui::vbInformation);
            EXPECT_EQ(answers.shown()[0].title, ui::programTitle());
            EXPECT_EQ(gate.focusWidget(), find<QLineEdit>(&gate, "txtPassword"));
        }
    }
}

TEST_F(SupervisorPasswordTest, GateHasItsCaptionAndMasksThePassword) {
    setStored(hospitaldb::hashSecret(QStringLiteral("boss")));
    frmDeletePassword gate;
    EXPECT_EQ(gate.windowTitle(), "Password");
    EXPECT_EQ(find<QPushButton>(&gate, "cmdEnter")->text(), "&Enter");
    EXPECT_TRUE(find<QPushButton>(&gate, "cmdEnter")->isDefault());
    EXPECT_EQ(find<QLineEdit>(&gate, "txtPassword")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(gate.CanAccess());
}

TEST_F(SupervisorPasswordTest, TriesWithoutLimitThenPasses) {
    setStored(hospitaldb::hashSecret(QStringLiteral("boss")));
    ui::MsgBoxScript answers;
    frmDeletePassword gate;
    gate.show();
    for (const char* wrong : {"bos", "Boss", "boss "})
        enter(gate, QString::fromLatin1(wrong));
    EXPECT_EQ(answers.shown().size(), 3u);
    EXPECT_FALSE(gate.DeleteOK());
    enter(gate, QStringLiteral("boss"));
    EXPECT_TRUE(gate.DeleteOK());
    EXPECT_FALSE(gate.isVisible());
}

TEST_F(SupervisorPasswordTest, EscClosesWithoutAccess) {
    setStored(hospitaldb::hashSecret(QStringLiteral("boss")));
    frmDeletePassword gate;
    gate.show();
    typeInto(find<QLineEdit>(&gate, "txtPassword"), QStringLiteral("bo"));
    pressKey(find<QLineEdit>(&gate, "txtPassword"), Qt::Key_Escape);
    EXPECT_FALSE(gate.isVisible());
    EXPECT_FALSE(gate.DeleteOK());
}

TEST_F(SupervisorPasswordTest, EachShowingStartsWithoutAccessAndWithAnEmptyBox) {
    setStored(hospitaldb::hashSecret(QStringLiteral("boss")));
    frmDeletePassword gate;
    gate.show();
    enter(gate, QStringLiteral("boss"));
    ASSERT_TRUE(gate.DeleteOK());

    gate.show();
    EXPECT_FALSE(gate.DeleteOK()) << "an earlier success must not carry over";
    EXPECT_EQ(find<QLineEdit>(&gate, "txtPassword")->text(), "");
    pressKey(find<QLineEdit>(&gate, "txtPassword"), Qt::Key_Escape);
    EXPECT_FALSE(gate.DeleteOK());
}

TEST_F(SupervisorPasswordTest, FormCodeOpensItsWindowOnceAfterTheRightPassword) {
    setStored(hospitaldb::hashSecret(QStringLiteral("boss")));
    const struct { const char* why; int form; const char* opens; } kCases[] = {
        {"rights editor", frmDeletePassword::OpenUserSetting, "frmUserSetting"},
        {"audit trail viewer", frmDeletePassword::OpenTrails, "frmTrails"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        frmDeletePassword gate;
        gate.setGetForm(c.form);
        QString opened;
        bool gateHidden = false;
        whenModal([&](QWidget* w) {
            opened = w->objectName();
            gateHidden = !gate.isVisible();
            w->close();
        });
        gate.show();
        enter(gate, QStringLiteral("boss"));
        EXPECT_EQ(opened, QLatin1String(c.opens));
        EXPECT_TRUE(gateHidden) << "the gate closes before the window opens";
        EXPECT_TRUE(gate.DeleteOK());
        EXPECT_EQ(gate.GetForm(), 0) << "the form code holds for one showing only";
    }
}

TEST_F(SupervisorPasswordTest, FormCodeIsDroppedWhenTheGateIsLeft) {
    setStored(hospitaldb::hashSecret(QStringLiteral("boss")));
    frmDeletePassword gate;
    gate.setGetForm(frmDeletePassword::OpenUserSetting);
    gate.show();
    pressKey(find<QLineEdit>(&gate, "txtPassword"), Qt::Key_Escape);
    EXPECT_EQ(gate.GetForm(), 0);

    // Without a form code the right password opens nothing: the caller decides.
    QString opened;
    QTimer::singleShot(300, &gate, [&opened] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened = w->objectName();
            w->close();
        }
    });
    gate.show();
    enter(gate, QStringLiteral("boss"));
    EXPECT_TRUE(gate.DeleteOK());
    EXPECT_EQ(opened, "");
}

TEST_F(SupervisorPasswordTest, DatabaseErrorIsShownAndDenies) {
    setStored(hospitaldb::hashSecret(QStringLiteral("boss")));
    db->procedures().add("Patient_Data..spCheckSupervisorPassword",
                         [](db::Connection&, const db::Args&) -> db::Recordset {
                             throw db::Error(QStringLiteral("server went away"));
                         });
    ui::MsgBoxScript answers;
    frmDeletePassword gate;
    gate.show();
    enter(gate, QStringLiteral("boss"));
    EXPECT_FALSE(gate.DeleteOK());
    EXPECT_TRUE(gate.isVisible());
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].prompt, "server went away");
}
