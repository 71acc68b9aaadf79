// The summary of medicines tab of the workspace.
#include "frmFinal.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "hospitaldb/procedures/Reads.h"
#include "platform/db/Connection.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "session/Tirranel_clshemomain.h"
#include "session/WindowSave.h"

namespace {

constexpr auto kLoadSaved = "Hemodialysis..spKidney_LoadupdatedSummary";
constexpr auto kSummaryTable = "Hemodialysis..tbhemosummarymeds";   // also the name of the stay's lock
constexpr auto kSummaryRows =
    "select Medicine, Quantity, Dosage, Frequency, Remarks, RowNumber, SavedBy, SavedAt "
    "from Hemodialysis..tbhemosummarymeds where IdNum = ? order by RowNumber";

// Medicine, dosage, frequency and remarks take entries; the item code, the
// quantity issued and any further column are what the list gives, and a save
// would not keep an edit of them.
bool editable(int col) { return col == 2 || col == 4 || col == 5 || col == 6; }

} // namespace

void frmFinal::buildSummary(QWidget* tab) {
    auto* frame = ui::make<QGroupBox>(tab, QStringLiteral("fraSummary"), 120, 60, 13400, 5000);
    frame->setTitle(QStringLiteral("List Of Medicines"));
    flxSummary = new ui::FlexGrid(frame);
    flxSummary->setObjectName(QStringLiteral("flxSummary"));
    flxSummary->setGeometry(ui::twipsRect(120, 240, 13150, 4650));
    // Each typed cell takes 20 characters at most, as the window gives them.
    ui::fitCellsToColumns(session::db(), QLatin1String(kSummaryTable), flxSummary,
                          {{2, "Medicine", 20}, {4, "Dosage", 20}, {5, "Frequency", 20}, {6, "Remarks", 20}});
    const char* kCaptions[3] = {"&Exit", "&Save", "&Print/Save"};
    for (int i = 0; i < 3; ++i) {
        auto* button = ui::make<QPushButton>(tab, QStringLiteral("cmdSummary(%1)").arg(i), 9000 + i * 1500, 5160, 1400, 450);
        button->setText(QLatin1String(kCaptions[i]));
        button->setAutoDefault(false);
        cmdSummary[i] = button;
        connect(button, &QPushButton::clicked, this, ui::guarded([this, i] { cmdSummary_Click(i); }));
    }

    flxSummary->installEventFilter(this);   // Tab and Shift+Tab move between its cells
    connect(flxSummary, &ui::FlexGrid::EnterCell, this, ui::guarded([this] {
        if (flxSummary->Col() == 3)
            flxSummary->setCol(4);
        flxSummary->setTag(flxSummary->Text());
    }));
    connect(flxSummary, &ui::FlexGrid::KeyDown, this, ui::guarded([this](int& keyCode, int) {
        if (keyCode == 113 && editable(flxSummary->Col())) {   // F2 keeps the text
            ShowSummaryCellEditor(flxSummary->Text());
            keyCode = 0;
        } else if (keyCode == 13) {
            MoveToNextSummaryCell();
            keyCode = 0;
        }
    }));
    connect(flxSummary, &ui::FlexGrid::KeyPress, this, ui::guarded([this](int& keyAscii) {
        if (keyAscii < 32 && keyAscii != 8)
            return;
        if (editable(flxSummary->Col()) && flxSummary->Row() >= 1) {
            QString text = flxSummary->Text();
            if (keyAscii == 8) text.chop(1);
            else text = QString(QChar(char16_t(keyAscii)));
            flxSummary->setText(text);
            ShowSummaryCellEditor(text);
        }
        keyAscii = 0;
    }));
    connect(flxSummary, &ui::FlexGrid::CellEdited, this, ui::guarded([this] { MoveToNextSummaryCell(); }));
    // Escape in the box gives it back the text its cell had when the cell became
    // current, and the cell takes it again; the box stays open for the next keys.
    // Tab enters the box's text into its cell as Enter does, and Shift+Tab enters it
    // where it stands: the focus stays in the list, where the next keys show.
    ui::routeBoxKeys(flxSummary->editor(), [this](int& keyCode, int shift) {
        constexpr int kShift = 1, kCtrl = 2;
        if (keyCode == 9 && !(shift & kCtrl) && flxSummary->isEditing()) {
            keyCode = 0;
            if (!(shift & kShift)) {
                flxSummary->commitEdit();
                return;
            }
            flxSummary->setTextMatrix(flxSummary->editRow(), flxSummary->editCol(), flxSummary->editor()->text());
            flxSummary->hideEditor();
            flxSummary->setFocus();
            return;
        }
        if (keyCode != 27 || !flxSummary->isEditing()) return;
        keyCode = 0;
        QLineEdit* box = flxSummary->editor();
        box->setText(flxSummary->Tag());
        box->setCursorPosition(int(box->text().size()));
        flxSummary->setTextMatrix(flxSummary->editRow(), flxSummary->editCol(), flxSummary->Tag());
    }, {});
}

void frmFinal::ShowSummaryCellEditor(const QString& text) {
    // The box takes its column's length as it is typed; a longer name the list
    // gave opens whole, and comes back whole on Escape.
    const auto characters = [](const QString& t) { return int(t.toUcs4().size()); };
    const int length = ui::cellLength(flxSummary, flxSummary->Col());
    ui::setMaxCharacters(flxSummary->editor(),
                         length > 0 ? std::max({length, characters(text), characters(flxSummary->Tag())}) : 0);
    flxSummary->setText(text);
    flxSummary->editCell(flxSummary->Row(), flxSummary->Col());
}

// Tab and Shift+Tab on the list move to the next and the previous cell that takes
// entries, as Enter moves on, so that what is typed next shows in the list (Ctrl+Tab leaves it).
bool frmFinal::summaryTabKey(const QKeyEvent& key) {
    if ((key.key() != Qt::Key_Tab && key.key() != Qt::Key_Backtab) || (key.modifiers() & Qt::ControlModifier))
        return false;
    ui::FlexGrid& g = *flxSummary;
    if (key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier)) {
        MoveToNextSummaryCell();
        return true;
    }
    int row = g.Row(), col = g.Col() - 1;
    while (col >= 1 && !editable(col)) --col;
    if (col < 2 && row > 1) {
        --row;
        col = g.Cols() - 1;
        while (col > 2 && !editable(col)) --col;
    }
    if (col >= 2 && editable(col)) {
        g.setRow(row);
        g.setCol(col);
    }
    g.setFocus();
    return true;
}

void frmFinal::MoveToNextSummaryCell() {
    ui::FlexGrid& g = *flxSummary;
    if (g.Col() < g.Cols() - 1) {
        g.setCol(g.Col() == 2 ? 4 : g.Col() + 1);
    } else if (g.Row() < g.Rows() - 1) {
        g.setRow(g.Row() + 1);
        g.setCol(2);
    }
    g.setFocus();
}

void frmFinal::LoadSummary() {
    Tirranel::clshemomain& component = session::HemoSessionObject();
    const QString idNum = txtId->text();
    // The check, both lists it chooses between and the rows as saved, in one round trip.
    QList<hospitaldb::Read> reads = clsGlobal::summaryCheckReads(idNum);
    reads << hospitaldb::Read::call(QString::fromLatin1(kLoadSaved), {idNum})
          << hospitaldb::Read::query(QString::fromLatin1(kSummaryRows), {idNum});
    const QList<db::Recordset> read = hospitaldb::readAll(session::db(), reads);
    component.CheckSummary(read[0], read[1]);
    const db::Recordset& rs = component.blnCheckSummary() ? read[2] : read[1];
    flxSummary->hideEditor();
    flxSummary->Clear();
    flxSummary->setFixedCols(1);
    flxSummary->setRecordset(rs);
    flxSummary->setColAlignment(-1, 1);
    const int count = std::min(component.CountSummary(), flxSummary->Rows() - 1);
    for (int row = 1; row <= count; ++row)
        flxSummary->setTextMatrix(row, 0, QLatin1Char(' ') + QString::number(row));
    // Each line keeps an identity with its row while it is on screen.
    for (int row = 1; row < flxSummary->Rows(); ++row) flxSummary->setRowData(row, session::newLineId());
    flxSummary->widenColumnsToText();
    flxSummary->setRow(1);
    flxSummary->setCol(2);
    m_summaryRead = session::savedRowsOf(read[3], "SavedBy", "SavedAt");
}

session::SavedRows frmFinal::readSummaryRows() {
    return session::readSavedRows(session::db(), kSummaryRows, {txtId->text()}, "SavedBy", "SavedAt");
}

QList<clsGlobal::SummaryLine> frmFinal::summaryTyped() const {
    QList<clsGlobal::SummaryLine> lines;
    for (int row = 1; row < flxSummary->Rows(); ++row) {
        auto cell = [&](int col) { return flxSummary->TextMatrix(row, col); };
        lines.append({cell(2), cell(3), cell(4), cell(5), cell(6), cell(0), flxSummary->RowData(row)});
    }
    return lines;
}

session::Tried frmFinal::summaryTried(const QList<clsGlobal::SummaryLine>& lines) {
    session::Tried t;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const clsGlobal::SummaryLine& l = lines[i];
        t.lines << session::TriedLine{l.id,
                                      {{QStringLiteral("the medicine"), l.medicine},
                                       {QStringLiteral("the quantity"), l.quantity},
                                       {QStringLiteral("the dosage"), l.dosage},
                                       {QStringLiteral("the frequency"), l.frequency},
                                       {QStringLiteral("the remarks"), l.remarks}},
                                      QStringLiteral("line %1 (%2)").arg(i + 1).arg(l.medicine.trimmed())};
    }
    return t;
}

// The summary a stored save wrote, as it is stored now, differs from what the
// stored saves hold: another workstation changed or removed it since.
bool frmFinal::summaryChangedElsewhere() {
    const session::StoredWork& held = m_summarySave->held();
    const db::Recordset rs = session::db().query(QString::fromLatin1(kSummaryRows), {txtId->text()});
    // Compared as sets of lines: the rows' order is the save's, not the screen's.
    QStringList stored, kept;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QStringList values;
        for (const char* column : {"Medicine", "Quantity", "Dosage", "Frequency", "Remarks"})
            values << rs.value(r, QLatin1String(column)).toString().trimmed();
        stored << values.join(QChar(0x1f));
    }
    for (const session::HeldLine& h : held.lines()) {
        QStringList values;
        for (const session::Field& f : h.line.fields) values << f.value.trimmed();
        kept << values.join(QChar(0x1f));
    }
    stored.sort();
    kept.sort();
    return stored != kept;
}

// The stay has one summary: the one the stored try wrote is what the next save
// changes, with the lines changed since, each named where it changed.
session::WindowSave::StoredSince frmFinal::summaryStoredSince() const {
    const session::Tried now = summaryTried(summaryTyped());
    const session::Matched m = session::match(m_summarySave->held(), now);
    QStringList changed;
    for (const session::MatchedLine& l : m.lines) {
        if (l.fate == session::LineFate::Changed)
            changed << QStringLiteral("%1: %2").arg(now.lines[l.now].told,
                                                     session::changesSaid(l.held->line.fields, now.lines[l.now].fields,
                                                                          l.changed));
        else if (l.fate == session::LineFate::New)
            changed << QStringLiteral("%1, not in it").arg(now.lines[l.now].told);
    }
    const QString stored = QStringLiteral("the summary of medicines of visit %1").arg(txtId->text().trimmed());
    if (changed.isEmpty()) return {stored, {}};
    QList<session::LineId> onScreen;
    for (const session::TriedLine& l : now.lines) onScreen << l.id;
    return {stored, changed.join(QStringLiteral("; ")) + QStringLiteral(", which Save changes on that summary"),
            onScreen};
}

bool frmFinal::saveSummary() {
    flxSummary->commitEdit();
    const QList<clsGlobal::SummaryLine> lines = summaryTyped();
    bool saved = false;
    ui::runShowingErrors([&] {
        const QString employee = session::CurrentEmployeeCode();
        try {
        saved = session::rewriteUnlessChanged(
            session::db(), QString::fromLatin1(kSummaryTable), txtId->text(), QStringLiteral("summary of medicines"),
            m_summaryRead, [this] { return readSummaryRows(); },
            [&] {
                session::HemoSessionObject().SaveSummary(txtId->text(), lines);
                session::db().noteSaveReference(txtId->text().trimmed());   // the stay's one summary
            },
            [&](const std::function<void()>& once) {
                // Over a save in doubt its receipt answers first: a stored one is held then.
                if (!m_summarySave->held().empty() && !m_summarySave->inDoubt() && summaryChangedElsewhere())
                    throw session::ChangedElsewhere(
                        QStringLiteral("The summary of medicines of visit %1").arg(txtId->text().trimmed()));
                return m_summarySave->run(employee, once, lines);
            });
        } catch (const session::ChangedElsewhere& e) {
            // What is typed stays; Save again saves it over the summary as it is now.
            m_summarySave->forgetHeld();
            m_summaryRead = readSummaryRows();
            ui::MsgBox(e.message(), ui::IconWarning);
        }
    });
    return saved;
}

void frmFinal::cmdSummary_Click(int index) {
    switch (index) {
    case 0:
        cmdExit_Click();
        break;
    case 1:
        saveSummary();
        break;
    case 2:
        if (!saveSummary())
            return;
        ui::runShowingErrors([this] {
            if (OpenReportHemodialysis(ReportFilePath(QStringLiteral("SummaryMeds.RPT")),
                                       {txtId->text(), txtPatient->text(), txtAge->text(), txtRoom->text(), txtDoctor1->text()}))
                ShowReportViewer(false, QStringLiteral("Print ChargeSlip"), false);
        });
        break;
    default:
        break;
    }
}
