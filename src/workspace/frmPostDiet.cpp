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
// The diet order an earlier save posted, known by its stay, its time and its diet
// (the latest such order, should two ever share them), and the stay's diet with it.
constexpr auto kChangeDiet =
    "update Station..tbNurseDiet set DietID = ?, Remarks = ?, ExtraMeal = ? where DietOrderID = "
    "(select max(DietOrderID) from Station..tbNurseDiet where IdNum = ? and TransDate = ? and DietID = ?)";
constexpr auto kStayDiet = "update Patient_Data..tbPatient2 set DietID = ? where IdNum = ?";

} // namespace

// What differs in `now` from `was`, as the window names it.
QString frmPostDiet::Diet::changedSince(const Diet& was) const {
    QStringList said;
    if (code != was.code) said << QStringLiteral("the diet ") + name;
    if (remarks != was.remarks) said << QStringLiteral("its remarks");
    if (extraMeal != was.extraMeal)
        said << (extraMeal.isEmpty() ? QStringLiteral("no extra meal") : QStringLiteral("an extra meal"));
    return said.join(QStringLiteral(", "));
}

frmPostDiet::frmPostDiet(frmFinal& workspace) : QDialog(&workspace), m_workspace(workspace) {
    setObjectName(QStringLiteral("frmPostDiet"));
    ui::keepOpenOnEscape(this);   // Escape drops nothing typed: the window closes by its own buttons
    setWindowTitle(QStringLiteral("Post New Diet"));
    setFixedSize(ui::twips(6000), ui::twips(4200));
    m_save = new session::SaveOf<Diet>(this, QStringLiteral("the new diet"));
    // A diet found posted after the nurse changed it: the header shows it, and the next
    // save changes that order, never posts a second.
    m_save->setStoredSince([this](const QString& postedAt, const Diet& sent) {
        const auto* was = &sent;
        const QString changed = was ? typedDiet().changedSince(*was) : QString();
        m_postedAt = postedAt;
        if (was) {
            m_posted = was->code;
            m_workspace.txtAdiet->setText(was->name);
        }
        return session::WindowSave::StoredSince{
            QStringLiteral("the diet ") + (was ? was->name : QString()),
            changed.isEmpty() ? QString() : changed + QStringLiteral(", to change that diet order")};
    });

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
    if (txtDietCode->text().isEmpty()) {
        ui::MsgBox(QStringLiteral("Invalid Diet Name!"), ui::OkOnly);
        return;
    }
    session::State& s = session::state();
    const Diet diet = typedDiet();
    try {
        // The nurse signed in now posts it.
        if (!m_save->run(
                session::CurrentEmployeeCode(),
                [&] {
                    db::Connection& c = session::db();
                    db::Transaction t(c);
                    const QString idNum = m_workspace.txtId->text();
                    session::refuseUnknownStay(c, m_workspace.txtPno->text(), idNum, QStringLiteral("The diet"));
                    if (!m_postedAt.isEmpty()) {
                        // Changed or removed elsewhere since it was posted: refused in words, never a second order.
                        if (c.exec(kChangeDiet, {diet.code, diet.remarks, diet.extraMeal, idNum.trimmed(),
                                                 text::parseDateTime(m_postedAt), m_posted}) == 0)
                            throw session::ChangedElsewhere(QStringLiteral("The diet order posted %1").arg(m_postedAt));
                        c.send(kStayDiet, {diet.code, idNum.trimmed()});
                        c.noteSaveReference(m_postedAt);
                    } else {
                        // The server's clock at the save.
                        const QString at = text::serverDateTime(c.now());
                        c.call(kAppendDiet,
                               {idNum, m_workspace.txtPno->text(), diet.code, at, diet.remarks,
                                s.CurrentUser ? s.CurrentUser->EmployeeName() : session::CurrentEmployeeCode(),
                                diet.extraMeal});
                        c.noteSaveReference(at);
                    }
                    t.commit();
                },
                diet))
            return;   // an earlier try is posted as it was; what changed since stays, to change that order
    } catch (const session::ChangedElsewhere& e) {
        // That order is no longer as it was posted: what is typed stays, for an order of its own.
        m_postedAt.clear();
        m_posted.clear();
        ui::MsgBox(e.message(), ui::IconWarning);
        return;
    } catch (const db::Error& e) {
        ui::MsgBox(ui::saveRefusal(QStringLiteral("Error While Saving New Diet  "), e), ui::OkOnly);
        return;
    }
    m_workspace.txtAdiet->setText(txtNewDiet->text());
    accept();
}

frmPostDiet::Diet frmPostDiet::typedDiet() const {
    return {txtDietCode->text(), txtNewDiet->text(), txtRemarks->toPlainText(),
            chkExtraMeal->isChecked() ? QStringLiteral("Y") : QString()};
}

// Closed by its button or the title bar, the window first names what was typed and
// not saved; No keeps it open with the typing. A save closes without asking.
void frmPostDiet::done(int result) {
    if (m_save->mayClose(result, QStringLiteral("The diet typed is not saved"))) QDialog::done(result);
}
