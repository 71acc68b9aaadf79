#include "frmReturn.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "platform/components/Menquist_clsIssuedMedicines.h"
#include "platform/components/Pavrello_Patient.h"
#include "platform/components/Talvex_clsDrug.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/text/Val.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/EntryGrid.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Twips.h"
#include "requests/PatientInfoFrame.h"
#include "requests/frmListPosted.h"
#include "requests/ReturnSend.h"
#include "requests/frmPendingReturnedItems.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/SharedComponents.h"
#include "session/UserRights.h"
#include "session/WindowSave.h"
#include "session/frmTransaction_UserValidation.h"

namespace {

constexpr int kLines = 30;
constexpr int kCols = 12;
enum Col { cSlip = 0, cCode = 1, cDesc = 2, cIssued = 3, cReturned = 4, cStock = 5, cAmount = 6, cRemarks = 7,
           cSellingPrice = 8, cPackage = 9, cUnitAmount = 10 };

constexpr auto kEntryFormat =
    "<Charge Slip |<Code |<Product Description |<Qty. Issued |<Qty. Returned|<Stock |<Amount |<Remarks/Reason";
constexpr auto kSendFormat =
    "<Charge Slip |<Code |<Product Description |<Qty. Issued |<Qty. Returned|<Stock#|<Amount ";

constexpr auto kPendingReturn =
    "select 1 from Inventory..tbPharmaCommunication where IDNum = ? and ChargeSlip = ? and ItemID = ? "
    "and coalesce(RecordStatus, '') = ''";

constexpr auto kNoPostChargeRight = "Sorry, you don't have access right for Post Charges.";

// Column tables of the cell editor: the columns it never opens on and what stands beside the box (1 the list button,
// 2 the up-down arrows).
constexpr std::array<int, 9> kFixedColumns{2, 3, 5, 6, 8, 9, 10, 11, 0};
constexpr std::array<int, kCols> kCompanion{1, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};

QString money(double v, const char* pattern) { return text::Format(v, QString::fromLatin1(pattern)); }

// A returned line as the nurse reads it: "20005 x 3".
QString named(const QString& code, const text::Quantity& q) { return QStringLiteral("%1 x %2").arg(code.trimmed(), q.toString()); }

const QString kQuantityReturned = QStringLiteral("the quantity returned");

// A send as the matching of stored tries reads it: each line by its identity, named by
// its charge slip and item, with the quantity returned; and the reason, which goes on
// every line of the memo. (The credit is the send's own, from what the stay holds.)
session::Tried triedOf(const requests::ReturnSend& send) {
    session::Tried t;
    t.header = {{QStringLiteral("the reason"), send.reason.trimmed()}};
    for (const requests::ReturnLine& l : send.lines)
        t.lines << session::TriedLine{l.id,
                                      {{QStringLiteral("the charge slip"), l.chargeSlip.trimmed(), true},
                                       {QStringLiteral("the item"), l.code.trimmed().toUpper(), true},
                                       {kQuantityReturned, l.qtyReturned.value.toString()}},
                                      named(l.code, l.qtyReturned.value)};
    return t;
}

} // namespace

// The return window's line editor: the entry grid's floating box and key filter
// with the moves of this window (Home, End, Up, Down, the page keys; Enter
// commits), the list button on Code and the arrows on Qty. Returned.
class ReturnEntryGrid : public ui::EntryGrid {
public:
    ReturnEntryGrid(frmReturn* w, ui::FlexGrid* grid) : ui::EntryGrid(grid, nullptr, params(), w), m_w(w) {
        for (size_t i = 0; i < kFixedColumns.size(); ++i) SkippedColumns[i] = kFixedColumns[i];
        LockedColumns.assign(kCols, false);
        for (int c : kFixedColumns) LockedColumns[size_t(c)] = true;
        // The return request the send writes holds the code picked and the quantities.
        ui::fitCellsToColumns(session::db(), QStringLiteral("Inventory..tbPharmaCommunication"), grid,
                              {{cCode, "ItemID"}, {cIssued, "QtyIssued", 8}, {cReturned, "Quantity", 5},
                               {cRemarks, "Reason"}});
        editor()->setStyleSheet(QStringLiteral("background-color: #FFC0C0;"));
        editor()->installEventFilter(this);
    }

    static Params params() {
        Params p;
        p.format = QString::fromLatin1(kEntryFormat);
        p.cols = kCols;
        p.numericColumns = {cReturned, cAmount};
        p.exemptEntries = 9;
        p.lockedColumns.assign(kFixedColumns.begin(), kFixedColumns.end());
        return p;
    }

    void PutTextBox(int col, int row) override {
        hideCompanions();
        if (ExcemptCol(col)) return;
        ui::EntryGrid::PutTextBox(col, row);
        QWidget* companion = kCompanion[size_t(col)] == 1 ? static_cast<QWidget*>(m_w->cmdEntry)
                             : kCompanion[size_t(col)] == 2 ? m_w->UpDown
                                                            : nullptr;
        if (!companion) return;
        QRect box = editor()->geometry();
        const int w = companion->width();
        box.setWidth(std::max(1, box.width() - w));
        editor()->setGeometry(box);
        companion->setParent(editor()->parentWidget());
        companion->setGeometry(box.right() + 1, box.top(), w, box.height());
        companion->show();
        companion->raise();
    }

    void hideCompanions() {
        m_w->cmdEntry->hide();
        m_w->UpDown->hide();
    }

    void open() {
        const int row = grid()->Row(), col = grid()->Col();
        if (row < 1 || ExcemptCol(col)) return;
        editor()->setText(cell(row, col));
        PutTextBox(col, row);
        holdFocus();
    }

    void moveTo(int row, int col) { ui::EntryGrid::moveTo(row, col); }

    // Tab over an empty cell goes on as End does: no pick list of nothing.
    void moveOn() override {
        int end = 35;
        keyDown(end);
    }

    void keyDown(int& keyCode) override {
        const int row = grid()->Row(), col = grid()->Col();
        switch (keyCode) {
        case 27:   // Escape
            keyCode = 0;
            m_w->cmdClose->setFocus();
            return;
        case 13:
            keyCode = 0;
            m_w->Commit();
            return;
        case 36: {   // Home: the nearest editable column to the left
            keyCode = 0;
            int c = col - 1;
            while (c >= 0 && ExcemptCol(c)) --c;
            if (c >= 0) moveTo(row, c);
            open();
            return;
        }
        case 35: {   // End: the next editable column up to Qty. Returned, else Code of the next line
            keyCode = 0;
            if (col < cReturned) {
                int c = col + 1;
                while (c < cReturned && ExcemptCol(c)) ++c;
                moveTo(row, c);
            } else {
                moveTo(row < kLines ? row + 1 : row, cCode);
            }
            open();
            return;
        }
        case 38:   // Up
            keyCode = 0;
            if (row > 1) moveTo(row - 1, col);
            open();
            return;
        case 40:   // Down
            keyCode = 0;
            if (row < kLines) moveTo(row + 1, col);
            open();
            return;
        case 33:   // Page Up
        case 34: { // Page Down
            const bool up = keyCode == 33;
            keyCode = 0;
            const int page = std::max(1, grid()->viewport()->height() / std::max(1, grid()->rowHeight(1)) - 1);
            moveTo(up ? std::max(1, row - page) : std::min(kLines, row + page), col);
            open();
            return;
        }
        default:
            return;
        }
    }

    void keyPress(int& keyAscii) override {
        const int col = grid()->Col();
        if (keyAscii == 13) {
            keyAscii = 0;
            return;
        }
        if (col == cReturned || col == cAmount) {
            if (!(keyAscii == 8 || keyAscii == '.' || (keyAscii >= '0' && keyAscii <= '9'))) keyAscii = 0;
        } else if (keyAscii >= 'a' && keyAscii <= 'z') {
            keyAscii -= 32;
        } else if (keyAscii > 127) {
            keyAscii = QChar(char16_t(keyAscii)).toUpper().unicode();
        }
    }

protected:
    void onEnterCell() override {
        open();
        m_w->updateButtons();
    }

    void onLeaveCell() override {
        // What was typed and not committed is dropped: a quantity is stored only through its check.
        hideCompanions();
        grid()->hideEditor();
        editor()->clear();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == editor() && event->type() == QEvent::Hide) hideCompanions();
        if (watched == editor() && event->type() == QEvent::MouseButtonDblClick) {
            ui::runHandler([this] { m_w->Commit(); });
            return true;
        }
        return ui::EntryGrid::eventFilter(watched, event);
    }

private:
    frmReturn* m_w;
};

frmReturn::frmReturn(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmReturn"));
    setWindowTitle(QStringLiteral("Post Returned Medicines"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(ui::twips(12225), ui::twips(5940));
    m_save = new session::SaveOf<requests::ReturnSend>(this, QStringLiteral("the return"), triedOf);
    // The reason is typed at the validation, not in the window: it is part of the work all the same.
    m_save->setWork([this] { return session::typedWorkOf(this) + '\x1f' + m_typedReason.trimmed().toUtf8(); });
    m_save->setStoredSince([this](const QString& memo, const requests::ReturnSend& sent) { return storedSince(memo, sent); });

    // Top to bottom: Admission No. and Name; Hospital No. and Doctor; Credit Memo,
    // Room No. and Age; Total Charges, Station and Sex.
    fraPatInfo = requests::makePatientInfoFrame(
        this, 120, 60, 11985, 1560,
        {{9, "&Admission No.", 120, 240, 1200, 1800}, {2, "Name", 3240, 240, 900, 7500},
         {0, "Hospital No.", 120, 570, 1200, 1800},   {3, "Doctor", 3240, 570, 900, 7500},
         {5, "Credit Memo", 120, 900, 1200, 1800},    {4, "Room No.", 3240, 900, 900, 3600},
         {7, "Age", 7980, 900, 600, 2760},            {6, "Total Charges", 120, 1230, 1200, 1800},
         {1, "Station", 3240, 1230, 900, 3600},       {8, "Sex", 7980, 1230, 600, 2760}},
        lblPatInfo);

    fraEntry = ui::make<QGroupBox>(this, QStringLiteral("fraEntry"), 120, 1680, 10545, 3600);
    fraEntry->setTitle(QStringLiteral("Items to be Returned"));
    flexMSEntry = ui::make<ui::FlexGrid>(fraEntry, QStringLiteral("flexMSEntry"), 120, 240, 10305, 3240);
    cmdEntry = ui::make<QToolButton>(flexMSEntry, QStringLiteral("cmdEntry"));
    cmdEntry->setText(QStringLiteral("..."));
    cmdEntry->setFixedWidth(ui::twips(300));
    cmdEntry->hide();
    UpDown = ui::make<QWidget>(flexMSEntry, QStringLiteral("UpDown"));
    UpDown->setFixedWidth(ui::twips(255));
    auto* arrows = new QVBoxLayout(UpDown);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    auto* up = ui::make<QToolButton>(UpDown, QStringLiteral("UpDownUp"));
    up->setArrowType(Qt::UpArrow);
    auto* down = ui::make<QToolButton>(UpDown, QStringLiteral("UpDownDown"));
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up, down}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        arrows->addWidget(b);
    }
    UpDown->hide();

    // The send grid lies below the window's visible area: a working list, never seen, so hidden.
    mshflexReturnDrugs = ui::make<ui::FlexGrid>(this, QStringLiteral("mshflexReturnDrugs"), 120, 6200, 7000, 600);
    mshflexReturnDrugs->hide();

    cmdPrintSave = ui::makePictureButton(this, QStringLiteral("cmdPrintSave"), QStyle::SP_DialogApplyButton,
                                         QStringLiteral("&Send"), 10785, 1800, 1320, 840);
    cmdClearRow = ui::makePictureButton(this, QStringLiteral("cmdClearRow"), QStyle::SP_TrashIcon,
                                        QStringLiteral("&Delete Row"), 10785, 2760, 1320, 840);
    cmdClose = ui::makePictureButton(this, QStringLiteral("cmdClose"), QStyle::SP_DialogCloseButton,
                                     QStringLiteral("&Close"), 10785, 3720, 1320, 840);
    cmdPosted = ui::make<QPushButton>(this, QStringLiteral("cmdPosted"), 120, 5400, 2400, 420);
    cmdPosted->setToolTip(QStringLiteral("Posted Mediciines"));
    cmdRevoke = ui::make<QPushButton>(this, QStringLiteral("cmdRevoke"), 2640, 5400, 2000, 420);
    cmdRevoke->setText(QStringLiteral("&Pending Requests"));
    cmdSave = ui::make<QPushButton>(this, QStringLiteral("cmdSave"), 4760, 5400, 1200, 420);
    cmdSave->setText(QStringLiteral("&Save"));
    cmdSave->setToolTip(QStringLiteral("Save Entry"));
    cmdSave->hide();   // the older save path is not offered
    for (QPushButton* b : {cmdPosted, cmdRevoke, cmdSave}) b->setAutoDefault(false);

    m_entry = std::make_unique<ReturnEntryGrid>(this, flexMSEntry);

    connect(cmdEntry, &QToolButton::clicked, this, ui::guarded(this, &frmReturn::Pick));
    connect(up, &QToolButton::clicked, this, ui::guarded(this, &frmReturn::UpDown_Up));
    connect(down, &QToolButton::clicked, this, ui::guarded(this, &frmReturn::UpDown_Down));
    connect(flexMSEntry, &ui::FlexGrid::Click, this, ui::guarded([this] { m_entry->open(); }));
    connect(flexMSEntry, &ui::FlexGrid::KeyDown, this, ui::guarded([this](int& keyCode, int) {
        if (keyCode == 27) {
            keyCode = 0;
            cmdClose->setFocus();
        } else if (keyCode != 9 && keyCode != 18) {   // (Alt alone is the start of a button's letter)
            // A key the open editor left unhandled (Shift before a capital) comes on
            // to the grid: reopening would wipe what the editor holds typed.
            if (m_entry->editor()->isVisible()) m_entry->holdFocus();
            else m_entry->open();
        }
    }));
    // The character whose key opened the editor is the editor's first: none typed on
    // the grid vanishes (in Code it is the pick list's search).
    connect(flexMSEntry, &ui::FlexGrid::KeyPress, this, ui::guarded([this](int& keyAscii) {
        QLineEdit* box = m_entry->editor();
        if (keyAscii < 32 || !box->isVisible()) return;
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(char16_t(keyAscii))));
        keyAscii = 0;
        QCoreApplication::sendEvent(box, &typed);
    }));
    connect(cmdPrintSave, &QPushButton::clicked, this, ui::guarded(this, &frmReturn::cmdPrintSave_Click));
    connect(cmdClearRow, &QPushButton::clicked, this, ui::guarded(this, &frmReturn::cmdClearRow_Click));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &frmReturn::cmdClose_Click));
    connect(cmdPosted, &QPushButton::clicked, this, ui::guarded(this, &frmReturn::cmdPosted_Click));
    connect(cmdRevoke, &QPushButton::clicked, this, ui::guarded(this, &frmReturn::cmdRevoke_Click));
}

frmReturn::~frmReturn() = default;

int frmReturn::exec() {
    Form_Load();
    return QDialog::exec();
}

QString frmReturn::cell(int row, int col) const { return flexMSEntry->TextMatrix(row, col); }

// The send takes the lines of one slip and item together, in the order of the
// grid: a line credits what its units add to what the lines above it return.
text::Money frmReturn::creditOfRow(int row, const QString& lineSlip, const QString& lineCode,
                                   const QString& quantity) const {
    const QString slip = lineSlip.trimmed(), code = lineCode.trimmed();
    text::Quantity already;
    for (int r = 1; r < row; ++r)
        if (cell(r, cSlip).trimmed() == slip && cell(r, cCode).trimmed().compare(code, Qt::CaseInsensitive) == 0)
            already += text::Quantity::fromDouble(text::Val(cell(r, cReturned)));
    const requests::Returnable held = requests::returnable(session::db(), m_patientID.trimmed(), slip, code, m_isCSRMode);
    return held.creditAfter(already, text::Quantity::fromDouble(text::Val(quantity)));
}

// The lines below a changed one of the same slip and item credit what is left after it.
void frmReturn::refreshCredits(const QString& slip, const QString& code, int fromRow) {
    if (slip.trimmed().isEmpty() || code.trimmed().isEmpty()) return;
    for (int r = fromRow; r <= kLines; ++r)
        if (cell(r, cSlip).trimmed() == slip.trimmed() &&
            cell(r, cCode).trimmed().compare(code.trimmed(), Qt::CaseInsensitive) == 0 && !cell(r, cReturned).isEmpty())
            flexMSEntry->setTextMatrix(r, cAmount, money(creditOfRow(r, slip, code, cell(r, cReturned)).toDouble(), "####.00"));
}

void frmReturn::Form_Load() {
    m_returnsSent = false;
    const QString word = m_isCSRMode ? QStringLiteral("Supplies") : QStringLiteral("Medicines");
    if (m_returnOrAdjustment == 1)
        setWindowTitle(QStringLiteral("Post Returned ") + word);
    else if (m_returnOrAdjustment == 2)
        setWindowTitle(QStringLiteral("Adjust Posted ") + word);
    cmdPosted->setText(QStringLiteral("List of Posted ") + word);

    // The entry grid: 12 columns, 30 lines; widths from W = a sixteenth of the grid.
    flexMSEntry->Clear();
    flexMSEntry->setFixedRows(1);
    flexMSEntry->setFixedCols(1);
    flexMSEntry->setFormatString(QString::fromLatin1(kEntryFormat));   // names columns 0 to 7
    flexMSEntry->setCols(kCols);
    flexMSEntry->setRows(kLines + 1);
    const int w = int(std::lround(ui::toTwips(flexMSEntry->width()) / 16.0));
    flexMSEntry->setColWidth(1, w);
    flexMSEntry->setColWidth(2, 5 * w);
    flexMSEntry->setColWidth(3, 2 * w - 150);
    flexMSEntry->setColWidth(0, 2 * w - 150);
    flexMSEntry->setColWidth(4, 2 * w + 100);
    flexMSEntry->setColWidth(5, 2 * w + 100 - 600);
    flexMSEntry->setColWidth(6, 2 * w);
    flexMSEntry->setColWidth(1, w + 400);
    flexMSEntry->setColWidth(7, 2 * (2 * w - 150 + 1000));
    for (int c = 8; c < kCols; ++c) flexMSEntry->setColWidth(c, 0);
    flexMSEntry->setEnabled(false);

    mshflexReturnDrugs->Clear();
    mshflexReturnDrugs->setCols(7);
    mshflexReturnDrugs->setRows(2);
    mshflexReturnDrugs->setFormatString(QString::fromLatin1(kSendFormat));
    const int sendWidths[] = {1000, 600, 2000, 1000, 1000, 1000, 1000};
    for (int c = 0; c < 7; ++c) mshflexReturnDrugs->setColWidth(c, sendWidths[c]);

    for (QLabel* l : lblPatInfo) l->clear();
    if (!m_patientID.isEmpty()) {
        try {
            // The patient and the slip counters in one round trip.
            QList<db::Statement> reads = Pavrello::Patient::InfoQueries(m_patientID);
            reads << Talvex::SlipCounters::CurrentQuery();
            const QList<db::Recordset> read = session::db().queryAll(reads);
            Pavrello::Patient& p = session::PatientComponent();
            if (p.LoadInfo(read)) {
                lblPatInfo[0]->setText(QStringLiteral(" ") + p.HospitalNumber);
                lblPatInfo[1]->setText(QStringLiteral(" ") + p.StationID + QStringLiteral(" - ") + p.Station);
                lblPatInfo[2]->setText(QStringLiteral(" ") + p.PatientName);
                lblPatInfo[3]->setText(QStringLiteral(" ") + p.Doctor);
                lblPatInfo[4]->setText(QStringLiteral(" ") + p.RoomNumber);
                lblPatInfo[7]->setText(QStringLiteral(" ") + p.Age);
                lblPatInfo[8]->setText(QStringLiteral(" ") + p.Sex.left(1));
                lblPatInfo[9]->setText(QStringLiteral(" ") + p.AdmissionNumber);
                setCreditMemoLabel(m_returnOrAdjustment == 1 ? Talvex::SlipCounters::CreditMemoOf(read.last())
                                                             : Talvex::SlipCounters::AdjustmentSlipOf(read.last()));
                flexMSEntry->setEnabled(true);
                flexMSEntry->setRow(1);
                flexMSEntry->setCol(1);
                clearEntryLines(0);
            }
        } catch (const db::Error& e) {
            ui::MsgBox(e.message(), ui::IconCritical);
        }
    }
    cmdPrintSave->setEnabled(false);
    cmdSave->setEnabled(false);
    cmdClearRow->setEnabled(false);
}

void frmReturn::setCreditMemoLabel(const QString& number) {
    const QString text = QStringLiteral(" ") + number;
    if (lblPatInfo[5]->text() == text) return;
    lblPatInfo[5]->setText(text);
    // A new credit memo starts with empty lines; the charge slips stay.
    clearEntryLines(1);
}

void frmReturn::clearEntryLines(int firstColumn) {
    for (int r = 1; r <= kLines; ++r) {
        for (int c = firstColumn; c < kCols; ++c) flexMSEntry->setTextMatrix(r, c, QString());
        flexMSEntry->setRowData(r, 0);
    }
    m_entry->editor()->clear();
    cmdPrintSave->setEnabled(false);
    cmdSave->setEnabled(false);
    hideEditor();
}

void frmReturn::clearRow(int row) {
    for (int c = 0; c < kCols; ++c) flexMSEntry->setTextMatrix(row, c, QString());
    flexMSEntry->setRowData(row, 0);
}

int frmReturn::rowOfLine(session::LineId id) const {
    for (int r = 1; id && r <= kLines; ++r)
        if (flexMSEntry->RowData(r) == id) return r;
    return 0;
}

void frmReturn::hideEditor() {
    m_entry->hideCompanions();
    flexMSEntry->hideEditor();
}

// A package's item has nothing to credit: it is sent with its amount of 0.
bool frmReturn::IsReturnRowSendable(int row) const {
    const bool credited = text::Val(cell(row, cAmount)) > 0 || !cell(row, cPackage).trimmed().isEmpty();
    return text::Val(cell(row, cReturned)) > 0 && credited &&
           !cell(row, cCode).trimmed().isEmpty() && !cell(row, cSlip).trimmed().isEmpty();
}

bool frmReturn::IsReturnRowBlank(int row) const {
    for (int c = 1; c < kCols; ++c)
        if (!cell(row, c).trimmed().isEmpty()) return false;
    return true;
}

bool frmReturn::HasSendableReturnRows() const {
    for (int r = 1; r <= kLines; ++r)
        if (IsReturnRowSendable(r)) return true;
    return false;
}

QString frmReturn::ComputeReturnTotal() const {
    double total = 0;
    for (int r = 1; r <= kLines; ++r) total += text::Val(cell(r, cAmount));
    return money(total, "###0.00");
}

int frmReturn::FindReturnRow(const QString& code, const QString& chargeSlip) const {
    for (int r = 1; r <= kLines; ++r)
        if (cell(r, cSlip).trimmed() == chargeSlip.trimmed() && cell(r, cCode).trimmed() == code.trimmed()) return r;
    return 0;
}

void frmReturn::updateButtons() {
    const bool sendable = HasSendableReturnRows();
    cmdPrintSave->setEnabled(sendable);
    cmdSave->setEnabled(sendable);
    cmdClearRow->setEnabled(!IsReturnRowBlank(flexMSEntry->Row()));
}

QString frmReturn::GetActualAmount(const QString& chargeSlip, const QString& code) const {
    const auto rs = session::db().call(QStringLiteral("INVENTORY..Pharma_GetActualAmount"), {chargeSlip, code});
    return rs.Eof() ? QStringLiteral("0") : money(rs.number("Amount"), "##########.##");
}

bool frmReturn::HasPendingReturn(const QString& idNum, const QString& chargeSlip, const QString& code) const {
    return !session::db().query(kPendingReturn, {idNum, chargeSlip, code}).Eof();
}

void frmReturn::Commit() {
    const int row = flexMSEntry->Row(), col = flexMSEntry->Col();
    if (col != cReturned && col != cAmount && col != cRemarks) {
        Pick();
        return;
    }
    QLineEdit* box = m_entry->editor();
    if (col == cReturned) {
        if (text::Val(cell(row, cIssued)) < text::Val(box->text())) {
            // The refusal names the line's item and both quantities under its own sentence.
            ui::MsgBox(QStringLiteral("Quantity returned is greater than quantity issued.") + QStringLiteral("\r\n") +
                           QStringLiteral("%1 (%2): %3 issued, %4 returned.")
                               .arg(cell(row, cDesc).trimmed(), cell(row, cCode).trimmed(), cell(row, cIssued).trimmed(),
                                    box->text().trimmed()),
                       ui::IconWarning, QStringLiteral("Notification"));
            m_entry->holdRefused();
            return;
        }
        // What these units credit of what the line was charged, as the send credits them.
        flexMSEntry->setTextMatrix(row, cAmount, money(creditOfRow(row, cell(row, cSlip), cell(row, cCode), box->text()).toDouble(), "####.00"));
    }
    const QString typed = box->text();
    hideEditor();
    flexMSEntry->setTextMatrix(row, col, typed);
    if (col == cReturned) refreshCredits(cell(row, cSlip), cell(row, cCode), row + 1);
    if (col == cReturned) lblPatInfo[6]->setText(QStringLiteral(" ") + ComputeReturnTotal());
    m_entry->moveTo(row < kLines ? row + 1 : row, cCode);
    m_entry->open();
    updateButtons();
}

void frmReturn::Pick() {
    const int row = flexMSEntry->Row();
    QLineEdit* box = m_entry->editor();
    const QString idNum = m_patientID.trimmed();
    const QString lineSlip = cell(row, cSlip).trimmed();
    Menquist::clsIssuedMedicines& issued = session::IssuedMedicinesComponent();
    issued.DrugsORCSR = !m_isCSRMode;
    try {
        // The item is resolved afresh for this stay and slip every time, so a
        // failed pick never leaves another item's slip or quantity behind.
        bool found = issued.Resolve(idNum, lineSlip, box->text());
        if (!found) {
            // What was typed is a search: only text that names nothing the stay was
            // issued is told so (in the words of what is returned), and the whole list opens.
            if (!box->text().trimmed().isEmpty() && !issued.OnSeveralSlips &&
                !issued.Lists(idNum, lineSlip, box->text()))
                ui::MsgBox(m_isCSRMode ? QStringLiteral("That supply was not posted to the patient.")
                                       : QStringLiteral("That medicine was not posted to the patient."),
                           ui::IconInformation, QStringLiteral("Notification"));
            // What was typed is the list's search: it opens on the first item the text begins.
            const QString typed = box->text();
            const QString code = lineSlip.isEmpty()
                                     ? issued.ListIssuedbyDrugs(idNum, m_isCSRMode ? QStringLiteral("List of Issued Supplies")
                                                                                   : QStringLiteral("List of Issued Medicines"),
                                                                typed)
                                     : issued.ShowList(idNum, lineSlip, lblPatInfo[2]->text(), typed);
            found = !code.trimmed().isEmpty();
            if (found) box->setText(code);   // a list closed without a choice leaves the typed text
        }
        if (!found) {   // nothing chosen: no pick
            m_entry->holdFocus();
            return;
        }
        const QString slip = issued.ChargeSlip.trimmed();
        const QString code = box->text().trimmed();
        if (HasPendingReturn(idNum, slip, code)) {
            ui::MsgBox(QStringLiteral("Pending return request was detected for this item with the same chargeslip."),
                       ui::IconInformation, QStringLiteral("Notification"));
            box->clear();
            m_entry->holdFocus();
            return;
        }
        bool picked = false;
        const int n = FindReturnRow(code, slip);
        if (n != 0 && n != row) {
            ui::MsgBox(QStringLiteral("Drug code is already in line ") + QStringLiteral(" %1").arg(n) + QStringLiteral("."),
                       ui::IconInformation, QStringLiteral("Notification"));
            // The refused item stays on its own line only: this line is left as it was.
            box->clear();
            m_entry->holdFocus();
            return;
        } else if (n == row) {
            picked = true;
        } else {
            Talvex::clsDrug& drug = session::DrugComponent();
            const QString location = m_isCSRMode ? QStringLiteral("21") : QStringLiteral("20");
            if (drug.SearchDrug(code, location, lblPatInfo[9]->text())) {
                // An item issued in a package goes back to stock but credits nothing: the line says so.
                const requests::Returnable held = requests::returnable(session::db(), idNum, slip, code, m_isCSRMode);
                // The item's name once, with what its description adds.
                flexMSEntry->setTextMatrix(row, cDesc, creditMemoDescription(drug.DrugName, drug.Description, QString()) +
                                                           (held.isPackageItem() ? QStringLiteral(" (PACKAGE ITEM)")
                                                                                 : QString()));
                flexMSEntry->setTextMatrix(row, cPackage, held.packageId);
                // Another item on the row: a line of its own from now on.
                flexMSEntry->setRowData(row, session::newLineId());
                flexMSEntry->setTextMatrix(row, cStock, text::Format(drug.Invent.StockOnHand));
                flexMSEntry->setTextMatrix(row, cSellingPrice, drug.Invent.SellingPriceIn.toString());
                if (issued.IssuedQuantity > 0) flexMSEntry->setTextMatrix(row, cUnitAmount, GetActualAmount(slip, code));
                flexMSEntry->setTextMatrix(row, cIssued, text::Format(issued.IssuedQuantity));
                if (cell(row, cSlip).isEmpty()) flexMSEntry->setTextMatrix(row, cSlip, slip);
                flexMSEntry->setTextMatrix(row, cAmount, money(creditOfRow(row, cell(row, cSlip), code, cell(row, cReturned)).toDouble(), "####.##"));
                picked = true;
            }
        }
        flexMSEntry->setTextMatrix(row, cCode, box->text());
        if (!picked) {
            m_entry->holdFocus();
            return;
        }
        box->clear();
        hideEditor();
        m_entry->moveTo(row, cReturned);
        m_entry->open();
        updateButtons();
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
    }
}

void frmReturn::UpDown_Up() {
    QLineEdit* box = m_entry->editor();
    box->setText(QString::number(std::nearbyint(text::Val(box->text())) + 1));
}

void frmReturn::UpDown_Down() {
    QLineEdit* box = m_entry->editor();
    const double v = text::Val(box->text());
    if (std::nearbyint(v) > 0) box->setText(text::Format(v - 1));
}

void frmReturn::cmdClearRow_Click() {
    const int row = flexMSEntry->Row();
    if (IsReturnRowBlank(row)) return;
    if (ui::MsgBox(QStringLiteral("Are you sure to delete the item?"), ui::YesNo + ui::IconQuestion,
                   QStringLiteral("Confirmation")) != ui::AnswerYes)
        return;
    const QString slip = cell(row, cSlip), code = cell(row, cCode);
    clearRow(row);
    refreshCredits(slip, code, row + 1);
    lblPatInfo[6]->setText(QStringLiteral(" ") + ComputeReturnTotal());
    cmdClearRow->setEnabled(false);
    m_entry->editor()->clear();
    hideEditor();
    if (flexMSEntry->isEnabled()) flexMSEntry->setFocus();
    CopySendableReturnRows();
    updateButtons();
}

void frmReturn::CopySendableReturnRows() {
    mshflexReturnDrugs->Clear();
    mshflexReturnDrugs->setCols(7);
    mshflexReturnDrugs->setRows(2);
    mshflexReturnDrugs->setFormatString(QString::fromLatin1(kSendFormat));
    for (int r = 1; r <= kLines; ++r) {
        if (!IsReturnRowSendable(r)) continue;
        int target = 1;
        if (!mshflexReturnDrugs->TextMatrix(1, 0).trimmed().isEmpty()) {
            mshflexReturnDrugs->setRows(mshflexReturnDrugs->Rows() + 1);
            target = mshflexReturnDrugs->Rows() - 1;
        }
        for (int c = 0; c <= cAmount; ++c) mshflexReturnDrugs->setTextMatrix(target, c, cell(r, c));
        if (!flexMSEntry->RowData(r)) flexMSEntry->setRowData(r, session::newLineId());
        mshflexReturnDrugs->setRowData(target, flexMSEntry->RowData(r));
    }
}

void frmReturn::cmdPrintSave_Click() {
    session::State& s = session::state();
    if (m_save->unknownYet()) return;
    try {
        // The account of this window's stay, not whichever the patient search held last.
        if (session::IsAccountClosedFor(m_patientID)) return;
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
        return;
    }
    session::UserRights rights;
    for (;;) {
        // A reason typed at a refused validation or a refused right is offered again, not typed twice.
        frmTransaction_UserValidation validation(this);
        validation.setPostOrCancel(1);
        validation.setRemarks(m_typedReason);
        // The user's rights are read with the codes' check: no wait of their own.
        validation.setReadsAlong([](const QString& user) { return QList<db::Statement>{session::UserRightsQuery(user)}; });
        validation.exec();
        m_typedReason = validation.typedRemarks();
        if (!s.ValidatedUserID.isEmpty()) {
            rights = session::userRightsOf(validation.readAlong().value(0));
            break;
        }
        if (ui::MsgBox(QStringLiteral("Selected transaction(s) will not be saved. ") + QStringLiteral("\r\n") +
                           QStringLiteral("Are you sure you want to return this medicine(s)?"),
                       ui::YesNo + ui::IconQuestion, QStringLiteral("Confirmation")) != ui::AnswerYes)
            return;
    }
    if (!rights.isAllowReturnPostMedicineSupplies) {
        ui::MsgBox(QString::fromLatin1(kNoPostChargeRight), ui::IconInformation, QStringLiteral("Notification"));
        return;
    }
    cmdPrintSave->setEnabled(false);
    for (int r = 1; r <= kLines; ++r) {
        if (cell(r, cSlip).isEmpty() || cell(r, cCode).isEmpty() || cell(r, cDesc).isEmpty() ||
            cell(r, cIssued).isEmpty() || IsReturnRowSendable(r))
            continue;
        if (ui::MsgBox(QStringLiteral("Row ") + QStringLiteral(" %1").arg(r) +
                           QStringLiteral(" can't be saved. Please enter the quantity to be returned. Do you want to "
                                          "enter the quantity now?"),
                       ui::YesNo + ui::IconCritical, QStringLiteral("Confirmation")) == ui::AnswerYes) {
            flexMSEntry->setFocus();
            return;
        }
    }
    CopySendableReturnRows();
    m_sentMemo.clear();
    if (!SaveReturns()) {
        updateButtons();
        return;
    }
    m_typedReason.clear();
    lblPatInfo[6]->clear();
    Form_Load();
    // The window is empty again: the nurse is told the memo her lines went under.
    if (!m_sentMemo.isEmpty())
        ui::MsgBox(QStringLiteral("The returned items were sent under credit memo %1.").arg(m_sentMemo),
                   ui::IconInformation, QStringLiteral("Notification"));
}

requests::ReturnSend frmReturn::sendOnScreen() const {
    const session::State& s = session::state();
    requests::ReturnSend send;
    send.hospNum = lblPatInfo[0]->text().trimmed();
    send.idNum = lblPatInfo[9]->text().trimmed();
    send.supplies = m_isCSRMode;
    send.user = s.ValidatedUserID;
    send.reason = s.TransactionRemarks.trimmed();
    send.station = s.UnitStationID;
    for (int r = 1; r < mshflexReturnDrugs->Rows(); ++r) {
        const auto at = [&](int col) { return mshflexReturnDrugs->TextMatrix(r, col); };
        if (at(0).trimmed().isEmpty()) continue;
        send.lines.append({at(0), at(1), at(3), at(4), at(6), mshflexReturnDrugs->RowData(r)});
    }
    return send;
}

bool frmReturn::SaveReturns() {
    if (m_returnsSent) return true;
    if (mshflexReturnDrugs->TextMatrix(1, 0).trimmed().isEmpty()) return false;   // nothing to send
    const requests::ReturnSend send = sendOnScreen();
    try {
        // Number, lines, adjustments and remarks all or nothing; the header
        // changes only after the commit. An earlier try found stored sent the
        // lines under its own memo: the window goes on with that one.
        if (!m_save->run(send.user, [&] { m_sentMemo = requests::SendReturns(session::db(), send); }, send)) {
            // Found sent, with nothing of the changes left to send: the window goes on as after its send.
            if (m_save->foundReference().isEmpty() || HasSendableReturnRows()) return false;
            m_returnsSent = true;
            return true;
        }
        if (!m_save->foundReference().isEmpty()) m_sentMemo = m_save->foundReference();
    } catch (const requests::LineRefused& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
        // The refused line's quantity is offered again, selected, for its correction.
        const requests::ReturnLine& line = send.lines.at(e.line);
        if (const int row = rowOfLine(line.id); row > 0 && flexMSEntry->isEnabled()) {
            m_entry->moveTo(row, cReturned);
            m_entry->open();
            m_entry->holdRefused();
        }
        return false;
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
        return false;
    }
    m_returnsSent = true;
    return true;
}

// The memo's lines are no longer on screen: a memo is fixed once sent (the pharmacy
// posts it as printed), so a line whose quantity was raised since keeps only the
// units more, a line of its own for a memo of its own; a line lowered or removed
// since stays sent, and the words say where to take it back (the pending requests'
// revoke); a reason changed since stays on the memo as sent, and goes with what is
// left to send.
session::WindowSave::StoredSince frmReturn::storedSince(const QString& memo, const requests::ReturnSend&) {
    const requests::ReturnSend nowSent = sendOnScreen();
    const session::Tried now = triedOf(nowSent);
    const session::StoredWork& held = m_save->held();
    const session::Matched m = session::match(held, now);
    QStringList storedNames, left, notSent;
    for (const session::HeldLine& h : held.lines())
        if (h.record == memo) storedNames << h.line.told;
    for (const session::MatchedLine& l : m.lines) {
        if (l.fate == session::LineFate::Removed) {
            notSent << QStringLiteral("%1, which you removed since").arg(l.held->line.told);
            continue;
        }
        const requests::ReturnLine& line = nowSent.lines[l.now];
        const int row = rowOfLine(line.id);
        const text::Quantity qty = line.qtyReturned.value;
        if (l.fate == session::LineFate::New) {
            left << named(line.code, qty);
            continue;
        }
        const text::Quantity was = text::Quantity::fromText(session::valueOf(l.held->line.fields, kQuantityReturned));
        if (l.fate == session::LineFate::Changed && was < qty) {
            // The units more: a line of their own, for a memo of their own.
            const text::Quantity more = qty - was;
            flexMSEntry->setTextMatrix(row, cReturned, more.toString());
            flexMSEntry->setRowData(row, session::newLineId());
            try {
                refreshCredits(cell(row, cSlip), cell(row, cCode), row);
            } catch (const db::Error&) {
                // Shown only: the send credits the units from what the stay holds then.
            }
            left << QStringLiteral("%1 more (%2 in all)").arg(named(line.code, more), qty.toString());
            continue;
        }
        if (l.fate == session::LineFate::Changed && qty < was)
            notSent << QStringLiteral("%1, which you lowered since to %2").arg(l.held->line.told, qty.toString());
        clearRow(row);
    }
    lblPatInfo[6]->setText(QStringLiteral(" ") + ComputeReturnTotal());
    CopySendableReturnRows();
    updateButtons();
    QString said = QStringLiteral("credit memo %1: %2").arg(memo, storedNames.join(QStringLiteral(", ")));
    if (!notSent.isEmpty())
        said += (notSent.size() == 1 ? QStringLiteral(" (%1, is sent: revoke it from the Pending Requests to take it back)")
                                     : QStringLiteral(" (%1, are sent: revoke them from the Pending Requests to take them "
                                                      "back)"))
                    .arg(notSent.join(QStringLiteral("; ")));
    if (!m.headerChanged.isEmpty())
        said += QStringLiteral(" (%1: it stays on the memo as sent%2)")
                    .arg(session::changesSaid(held.header(), now.header, m.headerChanged),
                         left.isEmpty() ? QString() : QStringLiteral("; what is left goes with the new one"));
    return {said, left.join(QStringLiteral(", "))};
}

void frmReturn::cmdRevoke_Click() {
    frmPendingReturnedItems pending(this);
    pending.setIdNum(lblPatInfo[9]->text());
    pending.setHospNo(lblPatInfo[0]->text());
    pending.setRoom(lblPatInfo[4]->text());
    pending.setStation(lblPatInfo[1]->text());
    pending.setPName(lblPatInfo[2]->text());
    pending.setDoctor(lblPatInfo[3]->text());
    pending.setAge(lblPatInfo[7]->text());
    pending.setSex(lblPatInfo[8]->text());
    pending.exec();
}

void frmReturn::cmdPosted_Click() {
    frmListPosted posted(this);
    posted.setIsCSRMode(m_isCSRMode);
    posted.setIdNum(m_patientID.trimmed());
    posted.exec();
}

void frmReturn::cmdClose_Click() {
    if (ui::MsgBox(QStringLiteral("Are you sure to leave this window?"), ui::YesNo + ui::IconQuestion,
                   QStringLiteral("Confirmation")) == ui::AnswerYes)
        reject();
}

bool frmReturn::confirmUnsavedExit() {
    if (!HasSendableReturnRows()) return true;
    // Over a send in doubt the database is asked first, and what it says is what is told.
    if (m_save->inDoubt()) {
        const QString said = m_save->closing(QStringLiteral("The return typed is not saved"));
        return said.isEmpty() || ui::askOverWork(said, QStringLiteral("Confirmation"), QStringLiteral("Do you wish to exit?"));
    }
    return ui::MsgBox(QStringLiteral("You have unsaved entry.  Do you wish to exit?"), ui::YesNo + ui::IconQuestion,
                      QStringLiteral("Confirmation")) == ui::AnswerYes;
}

void frmReturn::done(int result) {
    if (!confirmUnsavedExit()) return;
    hideEditor();
    QDialog::done(result);
}

void frmReturn::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        ui::runHandler([this] { cmdClose_Click(); });
        return;
    }
    QDialog::keyPressEvent(e);
}
