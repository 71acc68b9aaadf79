#include "frmRequestEntry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/CloseBox.h"
#include "reports/ReportHelpers.h"
#include "requests/RequestEntryGrid.h"
#include "requests/frmReprintRequestForm.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/WindowSave.h"
#include "session/frmUserValidation.h"

namespace requests {

namespace {
constexpr auto kRequestForm = "PHCSRequestForm.rpt";

// "20001 x 2", as the words of a save found stored name a line.
QString named(const Line& l) { return QStringLiteral("%1 x %2").arg(l.code.trimmed(), l.quantity.trimmed()); }

// A request line as the matching of stored tries reads it: every value it carries.
session::TriedLine triedLine(const Line& l) {
    return session::TriedLine{l.id,
                              {{QStringLiteral("the item"), l.code.trimmed(), true},
                               {QStringLiteral("the description"), l.description.trimmed()},
                               {QStringLiteral("the dosage"), l.dosage.trimmed()},
                               {QStringLiteral("the quantity"), l.quantity.trimmed()},
                               {QStringLiteral("the amount"), l.amount.trimmed()},
                               {QStringLiteral("the remarks"), l.remarks.trimmed()},
                               {QStringLiteral("the generic name"), l.generic.trimmed()}},
                              named(l)};
}

session::Tried triedOf(const QList<Line>& lines) {
    session::Tried t;
    for (const Line& l : lines) t.lines << triedLine(l);
    return t;
}
} // namespace

frmRequestEntry::frmRequestEntry(Kind kind, Patient patient, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_patient(std::move(patient)) {
    const bool pharmacy = kind == Kind::Pharmacy;
    setObjectName(pharmacy ? QStringLiteral("frmPHEntry") : QStringLiteral("frmCSREntry"));
    ui::keepOpenOnEscape(this);   // Escape drops nothing typed: the window closes by its own buttons
    setWindowTitle(pharmacy ? QStringLiteral("Pharmacy Request Entry") : QStringLiteral("Central Supply Request Entry"));
    setModal(true);
    ui::withoutCloseBox(this);
    setFixedSize(ui::twips(12000), ui::twips(5400));
    m_save = new session::SaveOf<RequestTry>(
        this, pharmacy ? QStringLiteral("the medicine request") : QStringLiteral("the supply request"),
        [](const RequestTry& t) { return triedOf(t.lines); });
    m_save->setStoredSince([this](const QString& reference, const RequestTry& sent) { return storedSince(reference, sent); });
    mshflexEntry = ui::make<ui::FlexGrid>(this, QStringLiteral("mshflexEntry"), 0, 0, 10200, 4800);
    lblMessage = ui::make<QLabel>(this, QStringLiteral("lblMessage"), 0, 4920, 10200, 315);
    cmdRePrint = ui::make<QPushButton>(this, QStringLiteral("cmdRePrint"), 10380, 120, 1455, 495);
    cmdRePrint->setText(QStringLiteral("&Reprint"));
    cmdSave = ui::make<QPushButton>(this, pharmacy ? QStringLiteral("vkCommand1") : QStringLiteral("vkCmdSave"), 10380,
                                    2640, 1455, 495);
    cmdSave->setText(QStringLiteral("&Save"));
    vkcmdDelete = ui::make<QPushButton>(this, QStringLiteral("vkcmdDelete"), 10380, 3240, 1455, 495);
    vkcmdDelete->setText(QStringLiteral("&Delete"));
    vkcmdClose = ui::make<QPushButton>(this, QStringLiteral("vkcmdClose"), 10380, 3840, 1455, 495);
    vkcmdClose->setText(QStringLiteral("&Close"));

    // Below the window's edge: only Tab reaches them. Their mnemonics are left to
    // the buttons in view, which would otherwise only take the focus on Alt+S.
    const char* kOptions[3] = {"&Save", "", "&Delete"};
    for (int i = 0; i < 3; ++i) {
        cmdMedOption[size_t(i)] =
            ui::make<QPushButton>(this, ui::indexedName("cmdMedOption", i), 10380 - (2 - i) * 1575, 5520, 1455, 495);
        cmdMedOption[size_t(i)]->setText(QLatin1String(kOptions[i]));
        cmdMedOption[size_t(i)]->setShortcut(QKeySequence());
        cmdMedOption[size_t(i)]->setAutoDefault(false);
        connect(cmdMedOption[size_t(i)], &QPushButton::clicked, this, ui::guarded([this, i] { cmdMedOption_Click(i); }));
    }
    cmdMedOption[1]->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    m_entry = new RequestEntryGrid(kind, mshflexEntry, lblMessage, [this] { return m_patient.idNum; }, this);
    m_entry->setUp();
    cmdRePrint->setVisible(session::state().AllowPrintRequestForm);

    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    f3->setContext(Qt::WindowShortcut);
    connect(f3, &QShortcut::activated, this, ui::guarded([this] { m_entry->DeleteRow(mshflexEntry->Row()); }));
    connect(cmdSave, &QPushButton::clicked, this, ui::guarded([this] { save(); }));
    connect(vkcmdDelete, &QPushButton::clicked, this, ui::guarded([this] { m_entry->deleteCurrentRow(); }));
    connect(vkcmdClose, &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));
    connect(cmdRePrint, &QPushButton::clicked, this, ui::guarded([this] { cmdRePrint_Click(); }));
}

frmRequestEntry::~frmRequestEntry() = default;

// Lines typed and not saved go with the window: however it is closed, the nurse
// is told how many and may keep it open. A saved request closes without asking.
void frmRequestEntry::done(int result) {
    if (result != QDialog::Accepted) {
        // The lines the grid shows, what is typed in the open cell and not yet entered included.
        qsizetype typed = 0;
        for (int r = 1; r < mshflexEntry->Rows(); ++r)
            if (m_entry->rowShowsEntries(r)) ++typed;
        const QString kind = m_kind == Kind::Pharmacy ? QStringLiteral("medicine") : QStringLiteral("supply");
        if (!m_save->mayCloseOver(ui::typedLinesNotSaved(typed, kind), windowTitle())) return;
    }
    QDialog::done(result);
}

bool frmRequestEntry::save() {
    session::State& s = session::state();
    if (m_save->unknownYet()) return false;
    const bool pharmacy = m_kind == Kind::Pharmacy;
    QList<Line> lines = m_entry->completeLines();
    // A line that changes a line a stored try wrote changes that line, never adds a second.
    for (Line& l : lines)
        if (m_save->held().holding(triedLine(l))) l.changes = m_storedLines.value(l.id);
    auto noData = [&] {
        if (!lines.isEmpty()) return false;
        ui::MsgBox(QStringLiteral("Cannot continue. No Data to save !"), ui::IconQuestion, QStringLiteral("Information"));
        return true;
    };
    auto billClosed = [&] {
        if (!session::HasBillingDate(m_patient.idNum.trimmed())) return false;
        ui::MsgBox(QStringLiteral("Patient's bill has been closed.  Please verify with Billing section."),
                   ui::IconInformation, QStringLiteral("MESSAGE"));
        return true;
    };
    Saved saved;
    try {
        // The two windows make the two checks in their own order.
        if (pharmacy ? (billClosed() || noData()) : (noData() || billClosed())) return false;
        frmUserValidation validation(this);
        validation.exec();
        if (!s.UserValidated || s.ValidatedUserID.isEmpty()) return false;
        if (!m_save->run(s.ValidatedUserID, [&] { saved = saveRequest(m_kind, m_patient, lines, s.ValidatedUserID); },
                         RequestTry{lines, s.ValidatedUserID})) {
            if (!m_save->foundReference().isEmpty()) goOnAfterStored();
            return false;
        }
        // An earlier try found stored: its request, under the number it drew.
        if (!m_save->foundReference().isEmpty()) saved.requestNumber = requestNumberIn(m_save->foundReference());
    } catch (const db::Error& e) {
        ui::MsgBox(ui::saveRefusal(QStringLiteral("Error While Saving Pharmacy Requests  "), e));
        return false;
    }
    ui::MsgBox(QStringLiteral("Successfully Saved..."), ui::IconInformation, QStringLiteral("Hemodialysis"));
    accept();
    // Changes alone to a stored request: its form again, as it stands now.
    if (saved.requestNumber.isEmpty()) saved.requestNumber = m_storedRequest;
    if (!saved.requestNumber.isEmpty())
        printRequestForm(saved.requestNumber,
                         pharmacy ? QStringLiteral("Print Pharmacy Request Form") : QStringLiteral("Print CSR Request Form"));
    return true;
}

// The stored try's lines are no longer on screen; what it does not hold stays, and
// a line it wrote that the nurse changed since stays to change that line.
session::WindowSave::StoredSince frmRequestEntry::storedSince(const QString& reference, const RequestTry& sent) {
    StoredRequest stored;
    try {
        stored = storedRequest(reference, m_kind, m_patient, sent.lines, sent.user);
    } catch (const db::Error&) {
        // Its lines could not be read: a changed one cannot be changed now, and is not sent again.
        stored.requestNumber = requestNumberIn(reference);
    }
    if (!stored.requestNumber.isEmpty()) m_storedRequest = stored.requestNumber;
    // Where each line the try sent is stored: its log-book line (0: unread).
    for (qsizetype i = 0; i < sent.lines.size(); ++i) m_storedLines[sent.lines[i].id] = stored.lineKeys.value(i);
    const QList<int> rows = m_entry->completeRows();
    QList<Line> now;
    for (int row : rows) now << m_entry->lineAt(row);
    const session::Matched m = session::match(m_save->held(), triedOf(now));
    QStringList storedNames, left, notChanged, removed;
    for (const session::HeldLine& h : m_save->held().lines()) storedNames << h.line.told;
    QList<int> storedRows;
    session::WindowSave::StoredSince said;
    for (const session::MatchedLine& l : m.lines) {
        switch (l.fate) {
        case session::LineFate::Stored: storedRows << rows[l.now]; break;
        case session::LineFate::New: left << named(now[l.now]); break;
        case session::LineFate::Removed: removed << l.held->line.told; break;
        case session::LineFate::Changed: {
            if (m_storedLines.value(l.held->line.id) == 0) {
                storedRows << rows[l.now];
                notChanged << QStringLiteral("%1, which you changed since to %2 but which could not be read to change it")
                                  .arg(l.held->line.told, now[l.now].quantity.trimmed());
                break;
            }
            said.heldLeft << l.held->line.id;
            // Its quantity changed, or another of its values (the dosage, the remarks): named.
            QStringList others = l.changed;
            others.removeAll(QStringLiteral("the quantity"));
            others.removeAll(QStringLiteral("the amount"));
            const QString also = session::changesSaid(l.held->line.fields, triedLine(now[l.now]).fields, others);
            left << QStringLiteral("%1%2 in place of the stored %3")
                        .arg(named(now[l.now]), also.isEmpty() ? QString() : QStringLiteral(" (") + also + QLatin1Char(')'),
                             l.held->line.told);
            break;
        }
        }
    }
    m_entry->removeRows(storedRows);
    said.stored = QStringLiteral("the request of %1").arg(storedNames.join(QStringLiteral(", ")));
    if (!removed.isEmpty())
        said.stored += QStringLiteral(" (%1, which you removed since, %2 requested)")
                           .arg(removed.join(QStringLiteral(", ")), removed.size() == 1 ? QStringLiteral("stays")
                                                                                         : QStringLiteral("stay"));
    if (!notChanged.isEmpty())
        said.stored += QStringLiteral(" (%1: it stays as stored)").arg(notChanged.join(QStringLiteral("; ")));
    said.left = left.join(QStringLiteral(", "));
    return said;
}

void frmRequestEntry::goOnAfterStored() {
    if (!m_storedRequest.isEmpty())
        printRequestForm(m_storedRequest, m_kind == Kind::Pharmacy ? QStringLiteral("Print Pharmacy Request Form")
                                                                   : QStringLiteral("Print CSR Request Form"));
    if (m_entry->completeRows().isEmpty()) accept();
}

// The older save wrote the workspace header's patient without a validation, a bill
// check or an audit line; it is the window's own save now, for the window's patient.
void frmRequestEntry::cmdMedOption_Click(int index) {
    switch (index) {
    case 0:
        save();
        break;
    case 1:
        if (m_kind == Kind::Pharmacy &&
            ui::MsgBox(QStringLiteral("Are you sure to close this program?"), ui::OkCancel + ui::IconQuestion,
                       QStringLiteral("OPD Registration System")) != ui::AnswerOk)
            return;
        reject();
        break;
    case 2:
        m_entry->deleteCursorRow();
        break;
    default:
        break;
    }
}

void frmRequestEntry::printRequestForm(const QString& requestNumber, const QString& caption) {
    const session::State& s = session::state();
    // The request is saved whatever happens here; a failed print only says so.
    try {
        if (OpenReport(ReportFilePath(QString::fromLatin1(kRequestForm)),
                       {m_patient.idNum, requestNumber, typeOf(m_kind), s.HospitalName, s.HospitalAddress}))
            ShowReportViewer(false, caption, false);
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("The request form could not be printed: ") + e.message(), ui::IconWarning);
    }
}

void frmRequestEntry::cmdRePrint_Click() {
    frmReprintRequestForm reprint(typeOf(m_kind), m_patient.idNum, this);
    reprint.setWindowTitle(m_kind == Kind::Pharmacy ? QStringLiteral("Reprint Pharmacy Request Form")
                                                    : QStringLiteral("Reprint CSR Request Form"));
    reprint.exec();
}

frmCSREntry::frmCSREntry(Patient patient, QWidget* parent) : frmRequestEntry(Kind::Supply, std::move(patient), parent) {}

frmPHEntry::frmPHEntry(Patient patient, QWidget* parent) : frmRequestEntry(Kind::Pharmacy, std::move(patient), parent) {}

} // namespace requests
