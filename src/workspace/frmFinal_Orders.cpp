// The requests tab of the workspace: the catalogue lists, the department pickers
// and the request entry that write the orders grid, and the save that sends it.
#include "frmFinal.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "hospitaldb/procedures/Reads.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "reports/ReportHelpers.h"
#include "session/AuditTrail.h"
#include "session/RequestNumber.h"
#include "session/Session.h"
#include "session/WindowSave.h"
#include "session/frmUserValidation.h"
#include "workspace/orders/AccountGates.h"
#include "workspace/orders/ExamItem.h"
#include "workspace/orders/ExamRequestSave.h"
#include "workspace/orders/frmExamPicker.h"
#include "workspace/orders/frmRemarks.h"
#include "workspace/orders/frmRequest.h"

namespace {

// The two lookups below called with a stay's number, kPendingExam and kPatientRoom, answer by
// presence: a row means the exam is already pending, or the patient has moved, and no row means
// neither.
constexpr auto kBillTotal = "billing..sp_pars_computehospitalbillsummarized";
constexpr auto kPendingExam = "STATION..Nurse_CheckExamStatus";
constexpr auto kPrice = "STATION..Nurse_GetExamAmount";
constexpr auto kPatientRoom = "STATION..Nurse_CheckPatientRoom";
constexpr auto kAccommodation =
    "select c.Description from Build_File..tbCoRoom r join Build_File..tbCoRoomClass c on c.RoomClassID = r.RoomClassID "
    "where r.RoomID = ?";
// The position of a heading is its column number, counting the blank one as 0: DEPT is 1, AMOUNT
// 5, LIST 9, STRING 10, REASONS 12. examList_Click writes its cells by these numbers, so a heading
// put in the middle shifts every column after it.
constexpr auto kOrdersFormat =
    " |<DEPT|<CODE|<DESCRIPTION                                      |QTY|<AMOUNT|<SECTION|STAT|<REMARKS|LIST|STRING|"
    "INDEX|<REASONS|SPECIMEN|TRANSPLANT|DIALYSIS";
constexpr int kOrdersWidth = 5115;

// The four catalogue lists of the tab: list, caption, the search button's name and caption.
struct TabList {
    // A pointer to a member lets this constant table name a widget's field before any window
    // exists; buildRequests fills the field through this->*. The same goes for the search button
    // below, which is null for a list without one.
    QListWidget* frmFinal::*list;
    const char* name;
    const char* caption;
    int left, top, height;
    QPushButton* frmFinal::*more;
    const char* moreName;
    const char* moreCaption;
};
constexpr TabList kTabLists[] = {
    {&frmFinal::lstListLaboratory, "lstListLaboratory", "Laboratory", 120, 240, 2040, &frmFinal::cmdLabMore,
     "cmdLabMore", "Search Laboratory Exams"},
    {&frmFinal::lstListXray, "lstListXray", "Xray", 4320, 240, 2040, &frmFinal::cmdXrayMore, "cmdXrayMore",
     "Search Xray Exams"},
    {&frmFinal::lstListUltra, "lstListUltra", "Ultrasound", 120, 2760, 1300, &frmFinal::cmdUltraMore, "cmdUltraMore",
     "Search Ultrasound Exams"},
    {&frmFinal::lstListOthers, "lstListOthers", "Other Departments", 4320, 2760, 1700, nullptr, nullptr, nullptr},
};

// Whatever is not the laboratory or X-ray list counts as ultrasound, so this fits the three exam
// lists only. The list of other departments carries its code in each item's text instead.
QLatin1String deptOfList(const frmFinal& w, const QListWidget* list) {
    if (list == w.lstListLaboratory) return QLatin1String("LB");
    if (list == w.lstListXray) return QLatin1String("XR");
    return QLatin1String("US");
}

} // namespace

// Builds the tab's widgets and connects them. The order matters: the loop over kTabLists sets the
// list and button fields that the connects below it read, and the pickers come last because they
// are handed this window.
void frmFinal::buildRequests(QWidget* tab) {
    // The exams' frame leaves the orders grid its whole width on the page.
    auto* frame = ui::make<QGroupBox>(tab, QStringLiteral("fraCommonExams"), 120, 60, 8300, 4860);
    frame->setTitle(QStringLiteral("Common Diagnostic Exams"));
    for (const TabList& t : kTabLists) {
        // Dropping the first seven characters takes "lstList" off the name, so "lstListXray" gives
        // the label "lblXray".
        auto* label = ui::make<QLabel>(frame, QStringLiteral("lbl") + QLatin1String(t.name).mid(7), t.left, t.top, 3960, 255);
        label->setText(QLatin1String(t.caption));
        QListWidget* list = ui::make<QListWidget>(frame, QLatin1String(t.name), t.left, t.top + 240, 3960, t.height);
        // With sorting on, an added item goes to its alphabetical place, so its row says nothing
        // about the order of the recordset it came from.
        list->setSortingEnabled(true);
        list->setFont(QFont(QStringLiteral("Courier New"), 10));
        this->*t.list = list;
        if (t.more) {
            QPushButton* more = ui::make<QPushButton>(frame, QLatin1String(t.moreName), t.left, t.top + 300 + t.height,
                                                      3960, 360);
            more->setText(QLatin1String(t.moreCaption));
            // In a dialog, Qt lets Enter press a button that is autoDefault. Turning it off here,
            // and on Save and Delete below, keeps a stray Enter from opening a window, sending
            // orders or dropping a line.
            more->setAutoDefault(false);
            this->*t.more = more;
        }
    }
    // Qt emits itemChanged for a change made by code as well as for a click, which is why the
    // fills block the signals of the lists. The signal passes the item only, so the list is
    // captured beside it.
    for (QListWidget* list : {lstListLaboratory, lstListXray, lstListUltra})
        connect(list, &QListWidget::itemChanged, this,
                [this, list](QListWidgetItem* item) { ui::runShowingErrors([&] { examList_Click(list, item); }); });
    connect(lstListOthers, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { ui::runShowingErrors([&] { lstListOthers_Click(item); }); });
    const struct { QPushButton* button; const char* dept; } kMore[] = {
        {cmdLabMore, "LB"}, {cmdXrayMore, "XR"}, {cmdUltraMore, "US"}};
    for (const auto& m : kMore) {
        const QString dept = QLatin1String(m.dept);
        connect(m.button, &QPushButton::clicked, this, [this, dept] { ui::runShowingErrors([&] { cmdMore_Click(dept); }); });
    }

    auto* ordersHeading = ui::make<QLabel>(tab, QStringLiteral("lblOrders"), 8480, 120, kOrdersWidth, 255);
    ordersHeading->setText(QStringLiteral("Orders:            Examination's Name"));
    mshflexOrders = ui::make<ui::FlexGrid>(tab, QStringLiteral("mshflexOrders"), 8480, 375, kOrdersWidth, 1980);
    connect(mshflexOrders, &ui::FlexGrid::DblClick, this, ui::guarded([this] { mshflexOrders_DblClick(); }));
    cmdSave = ui::make<QPushButton>(tab, QStringLiteral("cmdSave"), 8480, 2460, 1500, 495);
    cmdSave->setText(QStringLiteral("&Save"));
    cmdSave->setAutoDefault(false);
    connect(cmdSave, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { cmdSave_Click(); }); });
    cmdDelete = ui::make<QPushButton>(tab, QStringLiteral("cmdDelete"), 10100, 2460, 1500, 495);
    cmdDelete->setText(QStringLiteral("&Delete"));
    cmdDelete->setAutoDefault(false);
    connect(cmdDelete, &QPushButton::clicked, this, ui::guarded([this] { cmdDelete_Click(); }));

    // Picker i is built from layout i, and this order is relied on again: the catalogue of picker
    // i is read and filled by the same index. kLayouts must have an entry for each place in
    // pickers.
    for (size_t i = 0; i < pickers.size(); ++i)
        pickers[i] = new frmExamPicker(frmExamPicker::kLayouts[i], *this);
}

// Finds the picker by exact department code. Null is an ordinary answer: lstListOthers_Click then
// opens the general request window for that department.
frmExamPicker* frmFinal::picker(const QString& dept) const {
    for (frmExamPicker* p : pickers)
        if (dept == QLatin1String(p->pickerLayout().dept))
            return p;
    return nullptr;
}

// Columns 0 and 1 get no width, so they hold data without showing it. The grid is widened to seven
// columns when it has fewer and never narrowed, so each width set here has a column to go to.
void frmFinal::initializetable() {
    const int kWidths[7] = {0, 0, 2200, 3500, 1500, 1500, 2200};
    if (flxSummary->Cols() < 7)
        flxSummary->setCols(7);
    for (int col = 0; col < 7; ++col)
        flxSummary->setColWidth(col, kWidths[col]);
}

// The order of this list is a contract with Form_Initialize, which takes the results by index: 0
// is the bill, 1 to 4 are the laboratory, X-ray, ultrasound and other-department lists, and 5
// onwards the pickers, so picker 2 is at 7. A read added in the middle shifts all that follow.
QList<hospitaldb::Read> frmFinal::initializeReads() const {
    QList<hospitaldb::Read> reads{hospitaldb::Read::call(QLatin1String(kBillTotal), {txtId->text()})};
    // A table or view name cannot be bound as a query parameter, so it is joined into the
    // statement text.
    for (const char* source : {"STATION..LaboratoryExams", "STATION..XrayExams", "STATION..UltraExams", "STATION..OtherExams"})
        reads << hospitaldb::Read::query(QStringLiteral("select * from ") + QLatin1String(source));
    for (frmExamPicker* p : pickers)
        reads << hospitaldb::Read::query(QStringLiteral("select * from ") + QLatin1String(p->pickerLayout().catalogue));
    return reads;
}

void frmFinal::Form_Initialize() {
    // The bill and every catalogue in one round trip: none depends on another.
    Form_Initialize(hospitaldb::readAll(session::db(), initializeReads()));
}

// Starts the tab over from recordsets in the order of initializeReads. It empties the orders grid
// and refills each list unticked, so orders not yet sent are lost; cmdSave_Click calls it only
// once they are sent or must be dropped.
void frmFinal::Form_Initialize(const QList<db::Recordset>& read) {
    session::State& s = session::state();
    flxSummary->setColAlignment(-1, 1);
    // The cell at row 1, column 1 exists only when the grid has more than one of each.
    if (flxSummary->Rows() > 1 && flxSummary->Cols() > 1) {
        flxSummary->setRow(1);
        flxSummary->setCol(1);
        flxSummary->setCellBackColor(QColor(0xFF, 0xFF, 0xC0));
    }
    // This stay's bill, never the one of the patient opened before.
    s.HospitalBillTotal = 0;
    const db::Recordset& bill = read[0];
    // A stay without a bill row keeps the zero set above.
    if (!bill.Eof())
        s.HospitalBillTotal = bill.number("HospitalBillSummarized");

    ui::FlexGrid& g = *mshflexOrders;
    g.hide();
    g.setRedraw(false);
    g.Clear();
    // One heading row and one blank line are the empty state of the orders grid. Code that walks
    // the lines therefore skips rows with a blank department.
    g.setRows(2);
    g.setFormatString(QLatin1String(kOrdersFormat));
    // Set after the format string, whose 16 headings stop at column 15, while widths are set below
    // for columns up to 20.
    g.setCols(workspace::orders::kColumns);
    g.setFixedRows(1);
    g.setFixedCols(1);
    // 5115 / 13 is 393.46, rounded to 393, so narrow is 893 and wide is 3393.
    const int narrow = int(std::lround(kOrdersWidth / 13.0)) + 500, wide = int(std::lround(kOrdersWidth / 13.0)) + 3000;
    g.setColWidth(0, 1);
    g.setColWidth(3, g.ColWidth(0) + 4000);
    for (int col : {1, 2, 4, 7})
        g.setColWidth(col, narrow);
    // Zero width hides a column but keeps its text. Amount and section are still read for the
    // save, and the list name and item text are what removeOrderRow needs to untick the item.
    for (int col : {5, 6, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20})
        g.setColWidth(col, 0);
    g.setColWidth(8, wide);
    g.setColWidth(12, wide);
    g.setRedraw(true);
    g.show();

    for (frmExamPicker* p : pickers) {
        // The blocker silences the list's own signals until the end of the loop body, so no click
        // handler runs while the list is being emptied.
        const QSignalBlocker quiet(p->list);
        p->list->clear();
    }
    for (QListWidget* list : {lstListLaboratory, lstListXray, lstListUltra, lstListOthers}) {
        const QSignalBlocker quiet(list);
        list->clear();
    }
    // The two halves go around the date of the earlier request when examList_Click finds the exam
    // pending.
    s.PendingExamMessage = {QStringLiteral("The same exam had been requested at..."), QStringLiteral("   and it is Pending...")};

    // The tab's lists show only exams marked as common; the pickers at the end of this method get
    // the whole active catalogue.
    fillCatalogue(read[1], lstListLaboratory, QStringLiteral("LB"), true);
    fillCatalogue(read[2], lstListXray, QStringLiteral("XR"), true);
    fillCatalogue(read[3], lstListUltra, QStringLiteral("US"), true);
    const db::Recordset& others = read[4];
    for (int row = 0; row < others.RecordCount(); ++row) {
        // lstListOthers_Click reads the department code back from the last two characters of this
        // text, so the text has to end with the code.
        auto* item = new QListWidgetItem(workspace::departmentItemText(others.value(row, QStringLiteral("ItemName")).toString(),
                                                                       others.value(row, QStringLiteral("RevenueID")).toString()));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        const QSignalBlocker quiet(lstListOthers);
        lstListOthers->addItem(item);
    }
    // The first five results are used up above, so picker 0 takes read[5].
    for (size_t i = 0; i < pickers.size(); ++i)
        fillCatalogue(read[qsizetype(5 + i)], pickers[i]->list, QLatin1String(pickers[i]->pickerLayout().dept), false);
}

// Adds the usable rows of one catalogue to a list without clearing it first; Form_Initialize has
// done that. The comparisons are exact, so a row whose Status is null or anything but "A" is left
// out, and with common set so is one whose Common is not "Y".
void frmFinal::fillCatalogue(const db::Recordset& rs, QListWidget* list, const QString& dept, bool common) {
    const bool lab = dept == QLatin1String("LB");
    for (int row = 0; row < rs.RecordCount(); ++row) {
        auto field = [&](const char* name) { return rs.value(row, QLatin1String(name)); };
        if (field("Status").isNull() || field("Status").toString() != QLatin1String("A"))
            continue;
        if (common && (field("Common").isNull() || field("Common").toString() != QLatin1String("Y")))
            continue;
        // An active exam without a description is still listed, under a single space.
        const QVariant description = field("Description");
        // The section code is asked for in the laboratory catalogue only; exams of other
        // departments carry an empty section.
        workspace::addExamItem(list, workspace::makeExamItem(description.isNull() ? QStringLiteral(" ") : description.toString(),
                                                             dept, lab ? field("sectioncode").toString() : QString(),
                                                             field("Code").toString()));
    }
}

// Looks for the text in ClickedCatalogueItem, which the caller must set first. Row 0 is the
// heading, so only a row above 0 counts as found.
void frmFinal::FindOrderLine() { OrderLineFound = workspace::orders::findLine(*mshflexOrders, ClickedCatalogueItem) > 0; }

void frmFinal::RemoveOrderLine() {
    workspace::orders::removeLine(*mshflexOrders, workspace::orders::findLine(*mshflexOrders, ClickedCatalogueItem));
}

// Row 0 is the heading and cannot be removed, and a row past the end is ignored. The Delete button
// comes here too, so it takes away the grid's current line without asking.
void frmFinal::mshflexOrders_DblClick() {
    const int row = mshflexOrders->Row();
    if (row < 1 || row >= mshflexOrders->Rows())
        return;
    removeOrderRow(row);
}

// Takes one line off the grid and unticks its item. Double-click, Delete and ordersStoredSince all
// use it. The item is looked up before the row is removed, because the row holds the list name and
// item text that lead to it.
void frmFinal::removeOrderRow(int row) {
    using namespace workspace::orders;
    ui::FlexGrid& g = *mshflexOrders;
    // The line's item goes back unticked in the list it came from.
    const QString listName = g.TextMatrix(row, List);
    QList<QListWidget*> lists{lstListUltra, lstListXray, lstListLaboratory};
    for (frmExamPicker* p : pickers)
        lists << p->list;
    // The lists are told apart by object name, the value examList_Click stored in the line. A line
    // with no list name has no item to untick and is just removed.
    for (QListWidget* list : lists)
        if (!listName.isEmpty() && list->objectName() == listName)
            for (QListWidgetItem* item : list->findItems(g.TextMatrix(row, String), Qt::MatchExactly))
                workspace::untick(item);
    removeLine(g, row);
}

void frmFinal::cmdDelete_Click() { mshflexOrders_DblClick(); }

// Turns a tick into an order line. The checks run from the account to the exam: account gates,
// then a pending request for the same exam, then a line already in the grid. Only after these is
// the user asked for remarks and the price read. A refusal by either of the first two takes the
// tick back.
void frmFinal::examList_Click(QListWidget* list, QListWidgetItem* item) {
    using namespace workspace::orders;
    session::State& s = session::state();
    if (!item)
        return;
    list->setCurrentItem(item);
    const workspace::ExamItem exam = workspace::examOf(item);
    // An untick takes the line away whatever the account says: no unticked item is ever sent.
    if (item->checkState() != Qt::Checked) {
        ClickedCatalogueItem = item->text();
        RemoveOrderLine();
        return;
    }
    const QString dept = deptOfList(*this, list);
    if (workspace::runAccountGates(txtId->text(), dept, workspace::OrderWay::List, &DepartmentChargeAllowed) !=
        workspace::GateAnswer::Allowed) {
        workspace::untick(item);
        return;
    }
    // Must be set before FindOrderLine, which reads it. The answer waits in OrderLineFound until
    // the pending check has passed.
    ClickedCatalogueItem = item->text();
    FindOrderLine();
    // The trimmed code goes to the database calls; the grid gets it padded to four places further
    // down.
    const QString code = exam.code.trimmed();
    const db::Recordset pending = session::db().call(kPendingExam, {txtId->text().trimmed(), code, dept});
    if (!pending.Eof()) {
        ui::MsgBox(s.PendingExamMessage[0] + text::serverDateTime(pending.dateTime("Requestdate")).trimmed() +
                       s.PendingExamMessage[1],
                   ui::OkOnly, QStringLiteral("Message "));
        workspace::untick(item);
        return;
    }
    // The exam already has its line: the tick stays and no second line is written.
    if (OrderLineFound)
        return;
    // The question comes before the cells are built, since they read the stat flag, remarks,
    // reason and specimen from the session state.
    const bool lab = dept == QLatin1String("LB");
    // Only a laboratory examination has specimens to choose from.
    frmRemarks::ask(this, lab ? code : QString(), dept, lab);
    // Cleared first, so that an exam without a price row gets an empty amount and not the amount
    // of the exam ordered before it.
    s.ExamAmount.clear();
    const db::Recordset price = session::db().call(kPrice, {dept, m_priceClass, code});
    if (!price.Eof())
        s.ExamAmount = workspace::examAmountText(price.Fields("Amount"));
    ui::FlexGrid& g = *mshflexOrders;
    const int row = placeLine(g);
    // The cells must stand in column order from Dept to Reasons, as the loop takes cells[col - 1]:
    // REASONS, column 12, is cells[11]. Code "12" is padded to "  12". The description is cut to
    // 45 characters, but the item text is also stored whole, because removeOrderRow matches it
    // exactly.
    const QString cells[] = {dept, exam.code.rightJustified(4, QLatin1Char(' ')), item->text().left(45), QStringLiteral("1"),
                             s.ExamAmount, lab ? exam.section.leftJustified(3, QLatin1Char(' ')) : QString(),
                             s.ExamStatFlag, s.ExamRemarks, list->objectName(), item->text(),
                             QString::number(list->row(item)), s.ExamReason};
    for (int col = Dept; col <= Reasons; ++col)
        g.setTextMatrix(row, col, cells[col - 1]);
    // This column lies outside the run above. It is written for other departments too, as empty,
    // so the row cannot keep a specimen from earlier use.
    g.setTextMatrix(row, Specimen17, lab ? s.SelectedSpecimen : QString());
}

// Runs the general request window and returns when it is closed. Department belongs to the class
// and not to the window, so with a null pointer it keeps the value it had before.
void frmFinal::openRequestEntry(const QString& caption, const QString& dept, const QString* department) {
    frmRequest entry(*this);
    entry.setWindowTitle(caption);
    entry.txtDept->setText(dept);
    if (department)
        frmRequest::Department = *department;
    keepHeaderInView(entry);
    entry.exec();
}

// Opens the window that fits a ticked department: its own picker if there is one, otherwise the
// general request entry. Both ways pass the common gates first and the department gate second, and
// a refusal at either takes the tick back.
void frmFinal::lstListOthers_Click(QListWidgetItem* item) {
    using workspace::GateAnswer;
    if (!item)
        return;
    lstListOthers->setCurrentItem(item);
    const bool ticked = item->checkState() == Qt::Checked;
    if (!ticked)
        return;   // the department's lines stay in the orders grid
    if (workspace::runCommonGates(txtId->text()) != GateAnswer::Allowed) {
        workspace::untick(item);
        return;
    }
    const QString text = item->text();
    const QString code = text.right(2);
    if (frmExamPicker* p = picker(code)) {
        p->departmentBox->setText(text);
        if (workspace::runDepartmentGate(txtId->text(), code) != GateAnswer::Allowed) {
            workspace::untick(item);
            return;
        }
        keepHeaderInView(*p);
        p->exec();
        return;
    }
    // Nothing opens without an answer for the stay, and no tick stays without a window.
    if (workspace::runDepartmentGate(txtId->text(), code) != GateAnswer::Allowed) {
        workspace::untick(item);
        return;
    }
    // MR and MI share one caption. In the default case the code is cut off the end of the text:
    // "Dental DN" gives "Dental ".
    QString caption;
    if (code == QLatin1String("MR") || code == QLatin1String("MI"))
        caption = QStringLiteral("MRI Request Entry");
    else if (code == QLatin1String("WC"))
        caption = QStringLiteral("Centre for Women Request Entry");
    else
        caption = text.trimmed().chopped(2);
    openRequestEntry(caption, code, &code);
    // The item is looked up again by its text, because a refill of the list while the window was
    // open would have deleted the one that was clicked. If the text is no longer there, nothing is
    // unticked.
    if (QListWidgetItem* again = lstListOthers->findItems(text, Qt::MatchExactly).value(0))
        workspace::untick(again);
}

// The account gates run before the window opens. No item was ticked on this way in, so a refusal
// has nothing to undo.
void frmFinal::cmdMore_Click(const QString& dept) {
    if (workspace::runAccountGates(txtId->text(), dept, workspace::OrderWay::SearchButton) != workspace::GateAnswer::Allowed)
        return;
    const QString caption = dept == QLatin1String("LB")   ? QStringLiteral("Laboratory Request Entry")
                            : dept == QLatin1String("XR") ? QStringLiteral("Xray Request Entry")
                                                          : QStringLiteral("Ultrasound Request Entry");
    openRequestEntry(caption, dept, nullptr);
}

// Asks whether the stay, patient number and room on screen still agree with the database. The flag
// and room are reset first, so an earlier answer cannot carry over to this save. Room 204 at
// station 3A gives "204  -3A".
void frmFinal::CheckPatientRoom() {
    PatientMovedFlag = false;
    MovedToRoom.clear();
    const db::Recordset rs = session::db().call(kPatientRoom, {txtId->text(), txtPno->text(), txtRoom->text()});
    if (rs.Eof())
        return;
    MovedToRoom = rs.text("RoomID") + QStringLiteral("  -") + rs.text("StationID");
    ui::MsgBox(QStringLiteral("Patient is transfered to room ") + MovedToRoom, ui::OkOnly);
    PatientMovedFlag = true;
}

// Settles any send in doubt, checks the room, has the user validated, and only then sends. Each
// early return before the send leaves the grid as it is, except for a moved patient, whose lines
// are dropped.
void frmFinal::cmdSave_Click() {
    session::State& s = session::state();
    // Over a send in doubt the database is asked first; a send found stored is not
    // taken back by the room check (the lines went out before the patient moved).
    // Every line taken off since, the save still tells what the stored send holds.
    const bool stored = m_ordersSave->askFirst() == db::SaveFate::Stored;
    if (workspace::orders::isEmpty(*mshflexOrders) && !stored) {
        ui::MsgBox(QStringLiteral("No data to be saved!"), ui::OkOnly);
        return;
    }
    if (stored)
        PatientMovedFlag = false;
    else
        CheckPatientRoom();
    {
        // The inner block destroys the dialog before the save goes on; its outcome is read from
        // the session state.
        frmUserValidation validation(this);
        validation.exec();
    }
    // The validated ID is recorded as the user of the save, so an empty one stops it just as a
    // refusal does.
    if (!s.UserValidated || s.ValidatedUserID.isEmpty())
        return;
    // Acted on only after the validation, so a user who cancels there still has the lines.
    if (PatientMovedFlag) {
        // The orders were written for the old room: they are dropped, and the nurse is told so.
        ui::MsgBox(QStringLiteral("The examination requests were not sent: the patient is now in room ") + MovedToRoom +
                       QStringLiteral(". Open the patient again and request the examinations anew."),
                   ui::IconWarning);
        Form_Initialize();
        return;
    }
    // A save that failed keeps every line, tick and picker for another try.
    if (!SaveNurseRequests())
        return;
    // Reached when the orders are sent and nothing is left in the grid to keep: the pending
    // requests are read again, then the tab starts over.
    LoadNurseRequests();
    Form_Initialize();
    // The login record tells of requests that were sent, only.
    session::UpdateLoginRemarks(s.SignedInEmployeeCode, QStringLiteral("Click Save Button On Requesting Entry;"));
}

// Sends the lines of the grid and prints the laboratory form. True tells cmdSave_Click that it may
// clear the tab. False means that lines must stay, either because the save failed or because some
// were not part of the send found stored.
bool frmFinal::SaveNurseRequests() {
    using namespace workspace::orders;
    session::State& s = session::state();
    const ui::FlexGrid& g = *mshflexOrders;
    QList<workspace::ExamOrderLine> lines;
    for (int row = 1; row < g.Rows(); ++row) {
        // A blank department marks the empty line the grid keeps, not an order.
        if (g.TextMatrix(row, Dept).trimmed().isEmpty())
            continue;
        lines.append(orderLineAt(row));
    }
    workspace::ExamSaveContext ctx;
    ctx.hospNum = txtPno->text();
    ctx.idNum = txtId->text();
    ctx.patientName = txtPatient->text();
    ctx.doctorID = s.ChartPatientValues;
    ctx.user = s.ValidatedUserID;
    ctx.station = s.UnitStationID;
    ctx.accountNum = HeaderAccountNumber;
    ctx.printRequestForm = s.AllowPrintRequestForm;
    // The function itself is handed over, not a number, so no request number is drawn at this
    // point.
    ctx.drawNumber = session::DrawRequestNumber;
    workspace::ExamSaveResult saved;
    // sentNow turns true only when the send below has run to its end. If it is still false after
    // run returns without an error, the orders were found stored from an earlier try.
    bool sentNow = false, goesOn = false;
    try {
        // The send is passed as a function because run may find an earlier try stored and not call
        // it. Database errors end here with a message and false; other exceptions pass on to the
        // click handler.
        goesOn = m_ordersSave->run(
            ctx.user,
            [&] {
                saved = workspace::saveExamRequests(session::db(), ctx, lines);
                sentNow = true;
            },
            lines);
    } catch (const db::Error& e) {
        ui::MsgBox(ui::saveRefusal(QStringLiteral("Error While Saving Request  "), e), ui::OkOnly);
        return false;
    }
    // An earlier try found stored: the form printed is its own. Changed since, only the
    // exams it does not hold stay on screen (none left: the orders start over).
    if (!sentNow)
        ui::runShowingErrors(
            [&] { saved = workspace::storedExamRequest(session::db(), ctx.idNum, m_ordersSave->foundReference()); });
    // Reloads the pending requests here because the caller skips that on false. If two of three
    // exams were stored, the third is still in the grid, so the answer is false and the tab is not
    // cleared. With no line left it is true.
    if (!goesOn) {
        ui::runShowingErrors([this] { LoadNurseRequests(); });
        printExamRequestForm(saved);
        return workspace::orders::isEmpty(g);
    }
    printExamRequestForm(saved);
    return true;
}

// The laboratory's request form of a request sent (or found stored); nothing
// without laboratory lines on it.
void frmFinal::printExamRequestForm(const workspace::ExamSaveResult& saved) {
    session::State& s = session::state();
    if (saved.formRows == 0)
        return;
    // The form follows the commit: a preview that fails loses no request.
    const bool outpatient = txtId->text().trimmed().endsWith(QLatin1Char('B'));
    // A stay number ending in "B" marks an outpatient, who gets fixed wording on the form, so the
    // room's class is looked up for inpatients only.
    const QString accommodation =
        outpatient ? QString() : session::db().scalar(kAccommodation, {txtRoom->text().trimmed()}).toString();
    // The values go to the report as a list without names, so their order alone ties each one to
    // its place. The empty strings hold places and cannot be dropped.
    const QVariantList values{QString(), s.HospitalPhoneNum, txtPno->text(), txtId->text(), txtPatient->text(),
                              txtAge->text(), txtSex->text(), txtRoom->text(),
                              outpatient ? QStringLiteral("OPD/HEMODIALYSIS") : accommodation, saved.requestNum, QString(),
                              saved.anyStat ? QStringLiteral("STAT") : QStringLiteral("ROUTINE"), s.LabRequestFormValues[0],
                              s.LabRequestFormValues[1], txtDoctor1->text(),
                              outpatient ? QStringLiteral("Out-Patient") : QStringLiteral("In-Patient"),
                              session::CurrentEmployeeCode(), saved.lastSection};
    ui::runShowingErrors([&] {
        if (OpenReport(ReportFilePath(QStringLiteral("LabRequestForm.RPT")), values))
            ShowReportViewer(false, QStringLiteral("LABORATORY REQUEST FORM"), false);
    });
}

// A send found stored after the orders changed: the exams it holds are sent (taken
// off the screen, and named), only the others stay for a request of their own. One
// exam is pending once: an exam it holds is never sent again, changed or taken off.
workspace::ExamOrderLine frmFinal::orderLineAt(int row) const {
    using namespace workspace::orders;
    // This method is const but may still write to the grid, which it reaches through a pointer.
    // Row data of 0 means the row has no identity yet; once given, it is kept, so a later save can
    // match the row with what was sent before.
    ui::FlexGrid& g = *mshflexOrders;
    // An order's identity lives with its row from the first time it is read.
    if (g.RowData(row) == 0) g.setRowData(row, session::newLineId());
    // Trimming undoes the padding of the grid: "  12" is sent as "12". The reason is the one text
    // taken as it stands.
    auto cell = [&](int col) { return g.TextMatrix(row, col).trimmed(); };
    // The values fill the structure by position, so their order must follow the order of its
    // fields.
    return {cell(Dept),    cell(Code),    cell(Description),          cell(Amount),       cell(Section),
            cell(Stat),    cell(Remarks), g.TextMatrix(row, Reasons), cell(Specimen17),   g.RowData(row)};
}

// Describes the lines in the form that session::match compares. Description, amount and section
// are not among the fields, so a difference in those alone is not compared. The exam code at the
// end is the name a line goes by in the messages.
session::Tried frmFinal::ordersTried(const QList<workspace::ExamOrderLine>& lines) {
    session::Tried t;
    for (const workspace::ExamOrderLine& l : lines)
        t.lines << session::TriedLine{l.id,
                                      {{QStringLiteral("the department"), l.dept, true},
                                       {QStringLiteral("the exam"), l.code, true},
                                       {QStringLiteral("the stat"), l.stat},
                                       {QStringLiteral("the remarks"), l.remarks},
                                       {QStringLiteral("the reason"), l.reason},
                                       {QStringLiteral("the specimen"), l.specimen}},
                                      l.code};
    return t;
}

// A send found stored after the orders changed: the exams the stored sends hold are
// sent (taken off the screen, and named), only the others stay for a request of
// their own. One exam is pending once: an exam they hold is never sent again,
// changed or taken off; what changed on it is named.
session::WindowSave::StoredSince frmFinal::ordersStoredSince() {
    using namespace workspace::orders;
    ui::FlexGrid& g = *mshflexOrders;
    // rows, now and the lines of onScreen run in step, so one index serves all three. With orders
    // in rows 1, 2 and 4 and row 3 blank, index 2 stands for row 4.
    QList<int> rows;
    QList<workspace::ExamOrderLine> now;
    for (int row = 1; row < g.Rows(); ++row) {
        if (g.TextMatrix(row, Dept).trimmed().isEmpty()) continue;
        rows << row;
        now << orderLineAt(row);
    }
    const session::Tried onScreen = ordersTried(now);
    const session::Matched m = session::match(m_ordersSave->held(), onScreen);
    QStringList codes, left, changed, removed;
    // Names each exam the stored sends hold, including those since changed or taken off the
    // screen.
    for (const session::HeldLine& h : m_ordersSave->held().lines()) codes << h.line.told;
    QList<int> sent;
    for (const session::MatchedLine& l : m.lines) {
        switch (l.fate) {
        case session::LineFate::New: left << onScreen.lines[l.now].told; break;
        // There is no line on screen for this one, so its name comes from the stored send and no
        // row is marked for removal.
        case session::LineFate::Removed: removed << l.held->line.told; break;
        // A changed exam counts as sent: its row leaves the screen like an unchanged one, and the
        // differences are put into the message.
        case session::LineFate::Changed:
            changed << QStringLiteral("%1 (%2)").arg(onScreen.lines[l.now].told,
                                                     session::changesSaid(l.held->line.fields, onScreen.lines[l.now].fields,
                                                                          l.changed));
            sent << rows[l.now];
            break;
        case session::LineFate::Stored: sent << rows[l.now]; break;
        }
    }
    // Goes from the last entry back, since taking off a row moves the ones below it up: with rows
    // 1 and 3 sent, removing row 1 first would leave the other at row 2.
    for (qsizetype i = sent.size() - 1; i >= 0; --i) removeOrderRow(sent[i]);
    const bool one = removed.size() == 1;
    QString words = QStringLiteral("the requests for %1 sent").arg(codes.join(QStringLiteral(", ")));
    // QString::arg fills every occurrence of a marker, so %3 may stand twice in the sentence and
    // needs only one value.
    if (!removed.isEmpty())
        words += QStringLiteral("; %1, which you took off since, %2 sent: double-click %3 in the pending requests to "
                                "cancel %3")
                     .arg(removed.join(QStringLiteral(", ")), one ? QStringLiteral("is") : QStringLiteral("are"),
                          one ? QStringLiteral("it") : QStringLiteral("them"));
    // All values go in with a single arg call. Chained calls would search the inserted text as
    // well, and a "%2" typed into the remarks would then be taken for a marker.
    if (!changed.isEmpty())
        words += QStringLiteral("; %1 %2 sent as first typed: to change %3, cancel %3 in the pending requests and "
                                "request %3 anew")
                     .arg(changed.join(QStringLiteral(", ")),
                          changed.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                          changed.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    // The first text tells what the stored sends hold, the second what remains to be sent. The
    // second is empty when no new exam is left, and otherwise reads like "12, 40, for a request of
    // their own".
    return {words, left.isEmpty() ? QString()
                                  : QStringLiteral("%1, for a request of %2 own")
                                        .arg(left.join(QStringLiteral(", ")),
                                             left.size() == 1 ? QStringLiteral("its") : QStringLiteral("their"))};
}
