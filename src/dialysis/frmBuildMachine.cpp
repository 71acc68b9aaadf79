#include "frmBuildMachine.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialysis/ChangedSince.h"
#include "dialysis/MachineFile.h"
#include "platform/db/Connection.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "session/StoredTry.h"
#include "session/WindowSave.h"

namespace {

constexpr auto kBuiltMachines =
    "select Code as \"Code\", Description as \"Description\", "
    "case when Status = '1' then 'ACTIVE' else 'INACTIVE' end as \"Status\" "
    "from HemoDialysis..tbHemoMachine where Description like ? escape '\\'";
constexpr auto kTitle = "Message";

QString statusWord(const QString& status) {
    return status == QLatin1String("1") ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE");
}

} // namespace

frmBuildMachine::frmBuildMachine(QWidget* parent) : QDialog(parent) {
    m_save = new session::SaveOf<SentMachine>(this, QStringLiteral("the dialysis machine"), &frmBuildMachine::tried);
    m_save->setStoredSince([this](const QString& reference, const SentMachine& sent) { return storedSince(reference, sent); });
    setObjectName(QStringLiteral("frmBuildMachine"));
    ui::keepOpenOnEscape(this);   // Escape drops nothing typed: the window closes by its own buttons
    setWindowTitle(QStringLiteral("Build Machine"));
    setModal(true);
    setFixedSize(ui::twips(8040), ui::twips(6480));

    txtSearch = ui::make<QLineEdit>(this, QStringLiteral("txtSearch"), 120, 120, 6300, 315);
    ui::setNotWork(txtSearch);   // what the list is searched for
    cmdSearch = ui::make<QPushButton>(this, QStringLiteral("cmdSearch"), 6540, 105, 1380, 345);
    cmdSearch->setText(QStringLiteral("Search"));
    Frame1 = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 540, 7800, 3600);
    Frame1->setTitle(QStringLiteral("Details"));
    MSHFlexGrid1 = ui::make<ui::FlexGrid>(Frame1, QStringLiteral("MSHFlexGrid1"), 120, 240, 7560, 3240);
    MSHFlexGrid1->setFixedRows(1);
    MSHFlexGrid1->setFixedCols(1);
    Frame2 = ui::make<QGroupBox>(this, QStringLiteral("Frame2"), 120, 4200, 7800, 1500);
    Frame2->setTitle(QStringLiteral("Information"));
    Label1 = ui::make<QLabel>(Frame2, QStringLiteral("Label1"), 120, 240, 1500, 255);
    Label1->setText(QStringLiteral("Code"));
    txtCode = ui::make<QLineEdit>(Frame2, QStringLiteral("txtCode"), 120, 540, 1500, 315);
    txtCode->setReadOnly(true);
    Label2 = ui::make<QLabel>(Frame2, QStringLiteral("Label2"), 1800, 240, 4500, 255);
    Label2->setText(QStringLiteral("Description"));
    txtDescription = ui::make<QLineEdit>(Frame2, QStringLiteral("txtDescription"), 1800, 540, 4500, 315);
    chkActive = ui::make<QCheckBox>(Frame2, QStringLiteral("chkActive"), 6480, 570, 1200, 255);
    chkActive->setText(QStringLiteral("Active"));

    const struct { QPushButton** button; const char* name; const char* caption; } kButtons[] = {
        {&cmdAdd, "cmdAdd", "&Add"},       {&cmdSave, "cmdSave", "&Save"},     {&cmdEdit, "cmdEdit", "&Edit"},
        {&cmdCancel, "cmdCancel", "Cancel"}, {&cmdClose, "cmdClose", "&Close"},
    };
    for (int i = 0; i < 5; ++i) {
        *kButtons[i].button = ui::make<QPushButton>(this, QLatin1String(kButtons[i].name), 120 + i * 1560, 5820, 1440, 435);
        (*kButtons[i].button)->setText(QLatin1String(kButtons[i].caption));
    }

    connect(cmdSearch, &QPushButton::clicked, this, ui::guarded(this, &frmBuildMachine::LoadData));
    connect(txtSearch, &QLineEdit::returnPressed, this, ui::guarded(this, &frmBuildMachine::LoadData));
    ui::routeBoxKeys(txtSearch, nullptr, [this](int& keyAscii) { txtSearch_KeyPress(keyAscii); });
    connect(cmdAdd, &QPushButton::clicked, this, ui::guarded(this, &frmBuildMachine::cmdAdd_Click));
    connect(cmdSave, &QPushButton::clicked, this, ui::guarded(this, &frmBuildMachine::cmdSave_Click));
    connect(cmdEdit, &QPushButton::clicked, this, ui::guarded(this, &frmBuildMachine::cmdEdit_Click));
    connect(cmdCancel, &QPushButton::clicked, this, ui::guarded(this, &frmBuildMachine::cmdCancel_Click));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));
    connect(MSHFlexGrid1, &ui::FlexGrid::Click, this, ui::guarded(this, &frmBuildMachine::MSHFlexGrid1_Click));

    Form_Load();
}

void frmBuildMachine::Form_Load() {
    Frame2->setEnabled(true);
    cmdAdd->setEnabled(true);
    cmdClose->setEnabled(true);
    cmdSave->setEnabled(false);
    cmdEdit->setEnabled(false);
    cmdCancel->setEnabled(false);
    LoadData();
}

void frmBuildMachine::Grid_Init() {
    MSHFlexGrid1->setCols(4);
    MSHFlexGrid1->setColWidth(0, 0);
    MSHFlexGrid1->setColWidth(1, 1000);
    MSHFlexGrid1->setColWidth(2, 5000);
    MSHFlexGrid1->setColWidth(3, 1500);
}

void frmBuildMachine::LoadData() {
    Grid_Init();
    const db::Recordset rs = session::db().query(kBuiltMachines, {db::likePrefix(txtSearch->text().trimmed())});
    if (rs.Eof()) {
        MSHFlexGrid1->setEnabled(false);
        MSHFlexGrid1->Clear();
        return;
    }
    MSHFlexGrid1->setRecordset(rs);
    MSHFlexGrid1->setEnabled(true);
}

void frmBuildMachine::txtSearch_KeyPress(int& keyAscii) {
    if (keyAscii == '\'') keyAscii = 0;
}

// A new entry begins: a save in doubt of the last one is told now, and is never
// taken for this one's.
void frmBuildMachine::cmdAdd_Click() {
    m_save->forget();
    m_storedTry.reset();
    Frame2->setEnabled(true);
    txtCode->setText(QStringLiteral("New"));
    txtDescription->clear();
    chkActive->setChecked(true);
    cmdSave->setEnabled(true);
    cmdCancel->setEnabled(true);
}

void frmBuildMachine::cmdEdit_Click() {
    Frame2->setEnabled(true);
    txtDescription->setFocus();
    cmdAdd->setEnabled(false);
    cmdSave->setEnabled(true);
}

void frmBuildMachine::cmdCancel_Click() {
    Frame2->setEnabled(false);
    txtCode->clear();
    txtDescription->clear();
    cmdSave->setEnabled(false);
    cmdEdit->setEnabled(false);
    cmdCancel->setEnabled(false);
}

// Another machine in the boxes: a save in doubt of what they held is told now.
void frmBuildMachine::MSHFlexGrid1_Click() {
    m_save->forget();
    m_storedTry.reset();
    const int r = MSHFlexGrid1->Row();
    const QString code = MSHFlexGrid1->TextMatrix(r, 1);
    txtCode->setText(code);
    txtDescription->setText(MSHFlexGrid1->TextMatrix(r, 2));
    chkActive->setChecked(MSHFlexGrid1->TextMatrix(r, 3) == QLatin1String("ACTIVE"));
    cmdEdit->setEnabled(!code.isEmpty());
}

void frmBuildMachine::cmdSave_Click() {
    const QString status = chkActive->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    const QString description = txtDescription->text().trimmed();
    if (description.isEmpty()) {
        ui::MsgBox(QStringLiteral("Please enter Hemo Machine Description."), ui::IconCritical, QLatin1String(kTitle));
        return;
    }
    if (!saveMachine(description, status)) return;
    afterSave();
}

// Adds under a newly drawn code, or updates the machine of the code box; an
// update that finds no machine is reported, not taken for success.
bool frmBuildMachine::saveMachine(const QString& description, const QString& status) {
    db::Connection& c = session::db();
    const bool adding = txtCode->text() == QLatin1String("New");
    const QString code = txtCode->text().trimmed();
    try {
        bool updated = true;
        // Found stored by an earlier try whose answer was lost, the window goes on as saved.
        if (!m_save->run(
                session::CurrentEmployeeCode(),
                [&] {
                    if (adding) treatment::addMachine(c, description, status);
                    else if (m_storedTry && m_storedTry->code == code)
                        treatment::changeStoredMachine(c, code, m_storedTry->description, m_storedTry->status,
                                                       description, status);
                    else updated = treatment::updateMachine(c, code, description, status);
                },
                SentMachine{txtCode->text(), description, status}))
            return false;
        if (adding) {
            ui::MsgBox(QStringLiteral("Data successfully save..."), ui::IconInformation, QLatin1String(kTitle));
            return true;
        }
        if (!updated) {
            ui::MsgBox(QStringLiteral("No machine has the code %1; nothing was saved.").arg(code), ui::IconWarning,
                       QLatin1String(kTitle));
            return false;
        }
    } catch (const treatment::RemovedSince& e) {
        // That machine is gone: what is typed stays, to add as a machine of its own.
        m_storedTry.reset();
        txtCode->setText(QStringLiteral("New"));
        LoadData();
        ui::MsgBox(e.message(), ui::IconWarning, QLatin1String(kTitle));
        return false;
    } catch (const session::ChangedElsewhere& e) {
        // That machine is no longer as the stored try left it: what is typed stays, and
        // Save again writes it over what the other workstation saved.
        m_storedTry.reset();
        LoadData();
        ui::MsgBox(e.message(), ui::IconWarning, QLatin1String(kTitle));
        return false;
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical, QLatin1String(kTitle));
        return false;
    }
    ui::MsgBox(QStringLiteral("Data successfully Update..."), ui::IconInformation, QLatin1String(kTitle));
    return true;
}

// An earlier try found stored after the boxes were changed: the machine it wrote
// is listed, and what was changed since stays in the boxes as an edit of that
// machine, named, so that the next save changes it and never adds a second.
session::WindowSave::StoredSince frmBuildMachine::storedSince(const QString& reference, const SentMachine& then) {
    // An add noted the code it drew; an edit wrote the machine of its code box.
    const QString code = reference.isEmpty() ? then.code.trimmed() : reference;
    session::WindowSave::StoredSince said{QStringLiteral("machine %1 (%2)").arg(code, then.description), {}};
    const session::Tried onScreen = tried(
        {code, txtDescription->text().trimmed(), chkActive->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
    const session::Matched m = session::match(m_save->held(), onScreen);
    if (m.headerChanged.isEmpty()) {
        afterSave();
        return said;
    }
    m_storedTry = SentMachine{code, then.description, then.status};
    LoadData();
    txtCode->setText(code);
    cmdAdd->setEnabled(false);
    cmdEdit->setEnabled(true);
    said.left = QStringLiteral("%1, which Save writes to machine %2")
                    .arg(session::changesSaid(m_save->held().header(), onScreen.header, m.headerChanged), code);
    return said;
}

session::Tried frmBuildMachine::tried(const SentMachine& sent) {
    return {{{QStringLiteral("the description"), sent.description}, {QStringLiteral("the status"), statusWord(sent.status)}},
            {}};
}

void frmBuildMachine::afterSave() {
    m_storedTry.reset();
    LoadData();
    txtCode->clear();
    txtDescription->clear();
    chkActive->setChecked(false);
    Frame2->setEnabled(false);
    cmdSave->setEnabled(false);
    cmdCancel->setEnabled(false);
    cmdEdit->setEnabled(false);
    cmdAdd->setEnabled(true);
}

// Closed by its button or the title bar, the window first names what was typed and
// not saved; No keeps it open with the typing. A save closes without asking.
void frmBuildMachine::done(int result) {
    if (m_save->mayClose(result, QStringLiteral("The machine typed is not saved"))) QDialog::done(result);
}
