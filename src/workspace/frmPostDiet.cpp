#include "frmPostDiet.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/SaveChecks.h"
#include "session/SharedComponents.h"
#include "session/Session.h"
#include "session/WindowSave.h"
#include "workspace/frmFinal.h"

namespace {

constexpr int kDietList = 6;
constexpr auto kAppendDiet = "STATION..Nurse_AppendDiet";

} // namespace

frmPostDiet::frmPostDiet(frmFinal& workspace) : QDialog(&workspace), m_workspace(workspace) {
    setObjectName(QStringLiteral("frmPostDiet"));
    ui::keepOpenOnEscape(this);   // Escape drops nothing typed: the window closes by its own buttons
    setWindowTitle(QStringLiteral("Post New Diet"));
    setFixedSize(ui::twips(6000), ui::twips(4200));
    m_save = new session::WindowSave(this, QStringLiteral("the new diet"));

    auto label = [this](const char* name, const char* text, int top) {
        auto* l = ui::make<QLabel>(this, QLatin1String(name), 240, top + 30, 1200, 255);
        l->setText(QLatin1String(text));
    };
    label("lblNewDiet", "New Diet", 240);
    txtNewDiet = ui::make<QLineEdit>(this, QStringLiteral("txtNewDiet"), 1500, 240, 4200, 315);
    label("lblRemarks", "Remarks", 660);
    txtRemarks = ui::make<QPlainTextEdit>(this, QStringLiteral("txtRemarks"), 1500, 660, 4200, 1100);
    chkExtraMeal = ui::make<QCheckBox>(this, QStringLiteral("chkExtraMeal"), 1500, 1860, 2000, 315);
    chkExtraMeal->setText(QStringLiteral("Extra Meal"));
    const char* kCaptions[2] = {"Save New diet", "Cancel"};
    for (int i = 0; i < 2; ++i) {
        auto* b = ui::make<QPushButton>(this, QStringLiteral("Command1(%1)").arg(i), 1500 + i * 2160, 3300, 2040, 495);
        b->setText(QLatin1String(kCaptions[i]));
        b->setAutoDefault(false);
        Command1[i] = b;
        connect(b, &QPushButton::clicked, this, ui::guarded([this, i] { Command1_Click(i); }));
    }
    label("lblOldDiet", "Old Diet", 2400);
    txtOldDiet = ui::make<QLineEdit>(this, QStringLiteral("txtOldDiet"), 1500, 2400, 4200, 315);
    txtOldDiet->setReadOnly(true);
    txtDietCode = ui::make<QLineEdit>(this, QStringLiteral("txtDietCode"), 1500, 2800, 1200, 315);
    txtDietCode->setVisible(false);
    setTabOrder(txtNewDiet, txtRemarks);

    // Typed names are capitals; a changed name no longer stands for the diet found before.
    connect(txtNewDiet, &QLineEdit::textEdited, this, ui::guarded([this](const QString& t) {
        if (t != t.toUpper()) {
            const int at = txtNewDiet->cursorPosition();
            txtNewDiet->setText(t.toUpper());
            txtNewDiet->setCursorPosition(at);
        }
        if (txtNewDiet->text() != m_lookedUp)
            txtDietCode->clear();
    }));
    connect(txtNewDiet, &QLineEdit::returnPressed, this, ui::guarded([this] { txtNewDiet_Validate(); }));
    // Leaving the box looks it up, unless the text was looked up already (the diet just
    // found, or a list the nurse has just closed, Enter's own included): that lookup
    // would only open the same list again over what she clicked.
    connect(txtNewDiet, &QLineEdit::editingFinished, this, ui::guarded([this] {
        if (!txtNewDiet->hasFocus() && txtNewDiet->text() != m_asked && txtNewDiet->text() != m_lookedUp)
            txtNewDiet_Validate();
    }));

    txtOldDiet->setText(m_workspace.txtAdiet->text());
}

// Taken down while its box holds the caret, the window hides as its dialog part goes,
// and the box's leaving would look the name up in a window already half gone.
frmPostDiet::~frmPostDiet() { txtNewDiet->disconnect(this); }

void frmPostDiet::txtNewDiet_Validate() {
    m_asked = txtNewDiet->text();
    ui::runShowingErrors([this] {
        Brenmark::clsCodeSearch& search = session::CodeSearch();
        if (!search.SearchListing(txtNewDiet->text(), kDietList))
            return;
        const Brenmark::CodeRecord& diet = search.DietRecord();
        m_lookedUp = diet[QStringLiteral("Diet")];
        txtNewDiet->setText(m_lookedUp);
        ui::setChosen(txtNewDiet);   // the nurse's choice: closing asks before it is dropped
        txtDietCode->setText(diet.ResultCode());
        txtRemarks->setPlainText(diet[QStringLiteral("Remarks")]);
    });
}

void frmPostDiet::Command1_Click(int index) {
    if (index != 0) {
        reject();
        return;
    }
    const QString extraMeal = chkExtraMeal->isChecked() ? QStringLiteral("Y") : QString();
    if (txtDietCode->text().isEmpty()) {
        ui::MsgBox(QStringLiteral("Invalid Diet Name!"), ui::OkOnly);
        return;
    }
    session::State& s = session::state();
    try {
        // The nurse signed in now posts it.
        if (!m_save->run(session::CurrentEmployeeCode(), [&] {
                db::Connection& c = session::db();
                db::Transaction t(c);
                session::refuseUnknownStay(c, m_workspace.txtPno->text(), m_workspace.txtId->text(),
                                           QStringLiteral("The diet"));
                // The server's clock at the save.
                c.call(kAppendDiet,
                       {m_workspace.txtId->text(), m_workspace.txtPno->text(), txtDietCode->text(),
                        text::serverDateTime(c.now()), txtRemarks->toPlainText(),
                        s.CurrentUser ? s.CurrentUser->EmployeeName() : session::CurrentEmployeeCode(), extraMeal});
                t.commit();
            }))
            return;   // an earlier try is stored as it was; what changed since stays for a save of its own
    } catch (const db::Error& e) {
        ui::MsgBox(ui::saveRefusal(QStringLiteral("Error While Saving New Diet  "), e), ui::OkOnly);
        return;
    }
    m_workspace.txtAdiet->setText(txtNewDiet->text());
    accept();
}

// Closed by its button or the title bar, the window first names what was typed and
// not saved; No keeps it open with the typing. A save closes without asking.
void frmPostDiet::done(int result) {
    if (m_save->mayClose(result, QStringLiteral("The diet typed is not saved"))) QDialog::done(result);
}
