/*
 * Builds the eight tabs of a patient's examination results and fills each list when its tab is
 * first opened. A load reads the records by the workspace's patient fields and passes them to one
 * shared filler, which shortens rich-text interpretations for the list and keeps the originals in
 * a map under a key made from the row. A click copies the row into the labels and finds the
 * formatted text by that same key, so the key columns must not change after filling. Print and
 * view actions take the picked row and hand a report its values by position. Some load-once flags
 * live in the session, two in this object.
 */
#include "workspace/results/ResultsTabs.h"

#include <QGroupBox>
#include <QScopeGuard>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include "hospitaldb/procedures/Reads.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/components/Ferrowin_clsResults.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/reporting/RichText.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "session/SharedComponents.h"
#include "workspace/frmFinal.h"
#include "workspace/results/clsLaboratoryTabularFormat.h"

namespace workspace {

namespace {

// The session's six load-once flags of the results tabs.
enum SessionFlag { FlagXRay = 0, FlagUltrasound, FlagLaboratory, FlagHeart, FlagNuclear, FlagPulmonary };

// The radiology lists' interpretation column: its text reads whole in the box below the list.
constexpr int kInterpretationColumn = 8;

// A bar separates the columns, so transaction number is 1, interpretation 8 and Idnum 9. The field
// list given to fillResultList() and the column numbers in the click and print methods depend on
// this order.
constexpr auto kXrayFormat =
    " |<Trans. No |<Exam. Name               |<Trans. Date        |<Result Date       |<DR. Lastname |<DR. Firstname "
    "|<DR. Middlename |<Interpretation | <Idnum";
constexpr auto kRadiologyFormat =
    " |<Trans. No |<Exam. Name               |<Trans. Date        |<Result Date       |<DR. Lastname |<DR. Firstname "
    "|<DR. Middlename |<Interpretation |<Idnum";
// Column 5, the section name, decides the row's colour, and column 6, the reference, is what the
// laboratory viewer is given.
constexpr auto kLabFormat =
    " |<Request No.|<Result Date/Time  |<Exam. Code  |<Exam. Name               |<Section Name             |<Reference";
// Column 5 holds the letter that picks the report; columns 6 and 7 hold the doctors' codes, which
// a click turns into names.
constexpr auto kHeartFormat =
    " |<Trans. No |<Exam. Name               |<Trans. Date        |<Result Date       |<FORM |<ATTN. DOCTOR             "
    "|<CARDIOLOGIST             |";
constexpr auto kPTFormat =
    " |<REF. NO |<REQ. NO |<EXAM. NAME |<RESULT DATE |<RESULT |<INITIALEVALUATION |<ENDORSEMENT ";
constexpr auto kClinicalFormat =
    " |<Trans. No |<Exam. Name               |<Trans. Date        |<Result Date       |<DR. Lastname |<DR. Firstname "
    "|<DR. Middlename |<Interpretation";

// The colour has blue in the high byte and red in the low one: 0xC0C0FF is red FF with green and
// blue C0, a pale red.
struct SectionColour { const char* name; quint32 bgr; };
// Compared exactly, capitals included, with the trimmed section name; a section not listed keeps
// the grid's usual background.
const SectionColour kSectionColours[] = {
    {"BLOOD CHEMISTRY", 0xC0C0FF}, {"HEMATOLOGY", 0x8080FF}, {"SEROLOGY", 0x0080FF}, {"HISTOPATHOLOGY", 0x80FFFF},
    {"MICBIOLOGY", 0x80FF80}, {"BLOOD BANK", 0xFFFF80}, {"VIROLOGY", 0xFF8080}, {"CLINICAL MICROSCOPY", 0xFF80FF},
};

// Ties the letter in a heart row's FORM column to the procedure run beforehand, the report file
// opened after it and the viewer's title.
struct HeartForm { const char* letter; const char* procedure; const char* file; const char* caption; };
const HeartForm kHeartForms[] = {
    {"A", "STATION..sp_Nurse_Get_2dechoResults", "2decho1.RPT", "View 2decho Result"},
    {"B", "STATION..sp_Nurse_GetVenousDuplexResult", "rptVenousLower.RPT", "View Venous Duplex Lower Result"},
    {"C", "STATION..sp_Nurse_GetCerebroResult", "rptcerebro.RPT", "View Cerebro Result"},
    {"D", "STATION..sp_Nurse_GetECGResult", "rptECG.RPT", "View ECG Result"},
};

// Leaves a heading and one blank line. The widths follow the format string, since that string can
// set widths as well, and they start at column 1: the first number belongs to the first heading
// after the narrow column 0.
void resetList(ui::FlexGrid& grid, const char* format, std::initializer_list<int> widths) {
    grid.Clear();
    grid.setRows(2);
    grid.setFormatString(QLatin1String(format));
    grid.setColWidth(0, 1);
    int col = 1;
    for (int w : widths)
        grid.setColWidth(col++, grid.ColWidth(0) + w);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width = 1200,
                    int height = 400) {
    auto* b = ui::make<QPushButton>(parent, name, left, top, width, height);
    b->setText(caption);
    // Keeps the Enter key from pressing a button by itself when the tabs stand inside a dialog.
    b->setAutoDefault(false);
    // The tabs' buttons without a caption are their exits, drawn as a picture.
    if (caption.isEmpty())
        ui::showExitPicture(b);
    return b;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width = 1500) {
    auto* l = ui::make<QLabel>(parent, name, left, top, width, 255);
    l->setText(caption);
    return l;
}

QTextEdit* textBox(QWidget* parent, const QString& name, int left, int top, int width, int height) {
    auto* t = ui::make<QTextEdit>(parent, name, left, top, width, height);
    t->setReadOnly(true);
    return t;
}

// The object name is more than a label: resultRowKey() puts it into the key, so two grids sharing
// a name would mix up their interpretations.
ui::FlexGrid* listGrid(QWidget* parent, const QString& name, int left, int top, int width, int height) {
    auto* g = new ui::FlexGrid(parent);
    g->setObjectName(name);
    g->setGeometry(ui::twipsRect(left, top, width, height));
    g->setSelectionMode(ui::flexSelectionByRow);
    return g;
}

// Throws instead of returning null, so callers can use the result unchecked. The button handlers
// that lead here run under runShowingErrors().
LUMORA_User::clsCurrentUser& currentUser() {
    session::State& s = session::state();
    if (!s.CurrentUser)
        throw db::Error(QStringLiteral("Nobody is signed in."));
    return *s.CurrentUser;
}

// The session's one tabular layout, made on first use.
clsLaboratoryTabularFormat& sharedLabTabularFormat() {
    // Shared by all instances of the tabs, so LoadLaboratoryResults() must set the admission
    // number anew before each read.
    static clsLaboratoryTabularFormat instance;
    return instance;
}

} // namespace

// Joins the grid's name and columns 1 to 4 with a control character, so that "12" and "3" give
// another key than "1" and "23". The interpretation is left out, which lets the key stay the same
// when that cell is shortened. Rows alike in all four columns share one key.
QString resultRowKey(const ui::FlexGrid& grid, int row) {
    QStringList cells{grid.objectName()};
    for (int col = 1; col <= 4; ++col)
        cells << grid.TextMatrix(row, col);
    return cells.join(QChar(0x1f));
}

// Writes one record per row, the n-th field name going to column n, and returns the number of
// records. Callers use the count to disable an empty list.
int fillResultList(ui::FlexGrid& grid, const db::Recordset& records, const QStringList& fields,
                   QHash<QString, QString>* interpretations) {
    db::Recordset rs = records;
    const int count = rs.RecordCount();
    // An empty result still gets one blank line under the heading: 0 records give 2 rows, 5
    // records give 6.
    grid.setRows(1 + std::max(count, 1));
    std::vector<int> index;
    std::vector<bool> isDate;
    for (const QString& f : fields) {
        // An empty name marks a column without a field; its index of -1 makes the loop below leave
        // the cell alone.
        index.push_back(f.isEmpty() ? -1 : rs.fieldIndex(f));
        // Decided by the field's name alone, in any case of letters: "ResultDate" and "TRANS.
        // DATE" both count as dates.
        isDate.push_back(f.contains(QLatin1String("date"), Qt::CaseInsensitive));
    }
    for (int r = 0; r < count; ++r)
        for (int col = 0; col < int(index.size()); ++col) {
            if (index[size_t(col)] < 0)
                continue;
            const QVariant v = rs.value(r, index[size_t(col)]);
            QString text = v.isNull() ? QString() : v.toString();
            // Dates read as the engine keeps them show as the lists show every date.
            if (isDate[size_t(col)] && !v.isNull()) {
                // A value that does not convert keeps its plain text. Midnight is taken as a date
                // without a time, so 5 March 2024 00:00 shows as 03/05/2024 and 14:30 on that day
                // as 03/05/2024 02:30:00 PM.
                const QDateTime at = db::toDateTime(v);
                if (at.isValid())
                    text = at.time() == QTime(0, 0) ? at.date().toString(QStringLiteral("MM/dd/yyyy"))
                                                     : QLocale::c().toString(at, QStringLiteral("MM/dd/yyyy hh:mm:ss AP"));
            }
            grid.setTextMatrix(r + 1, col, text);
        }
    // An interpretation is kept as rich text: the list shows its words on one line,
    // the reader beside it the text as formatted.
    const int interpretation = int(fields.indexOf(QStringLiteral("INTERPRETATION")));
    // The name must match exactly, so lists without such a field, like laboratory and heart, skip
    // this step with an index of -1.
    if (interpretation > 0)
        for (int row = 1; row <= count; ++row) {
            const QString stored = grid.TextMatrix(row, interpretation);
            // The original has to be saved before the cell is overwritten below. The key is taken
            // now, with the dates already in their shown form, because the click handlers build it
            // from the shown cells.
            if (interpretations)
                interpretations->insert(resultRowKey(grid, row), stored);
            grid.setTextMatrix(row, interpretation, reporting::richTextPlain(stored).simplified());
        }
    return count;
}

// One radiology tab: its controls, the department code, the titles and the row picked.
struct ResultsTabs::Radiology {
    const char* code;
    const char* doctorTitle;
    const char* sectionTitle;
    // The grid, the text box and the buttons belong to their Qt parents; this record just points
    // at them.
    ui::FlexGrid* grid;
    QTextEdit* interpretation;
    std::map<int, QPushButton*>* buttons;
    // Indices into lblXrayInfo, which the three radiology tabs share, so each tab must clear and
    // fill its own numbers only.
    int transNo, transDate, resultDate, examName, films, doctor;   // value label indices
    bool middleName;
    int selected = -1;   // the data row clicked since the last load
    bool loading = false;   // the list is being filled: its rows are not results yet
};

// Pages get their index from the order in which they are added, and tabSSTab2_Click() compares
// that index with the tab constants, so the build calls must keep this order.
ResultsTabs::ResultsTabs(frmFinal& workspace, std::function<void()> exit, QWidget* parent)
    : QTabWidget(parent), m_workspace(workspace), m_exit(std::move(exit)) {
    setObjectName(QStringLiteral("tabSSTab2"));
    buildRadiology(XRay, "&X-ray");
    buildRadiology(Ultrasound, "&Ultrasound");
    buildRadiology(CT, "CT-Scan");
    buildLaboratory();
    buildHeart();
    buildRehabilitation();
    buildClinical(true);
    buildClinical(false);
    // Connected after the pages are built, because adding the first page already emits
    // currentChanged and would start a load in the constructor.
    connect(this, &QTabWidget::currentChanged, this,
            [this](int tab) { ui::runShowingErrors([this, tab] { tabSSTab2_Click(tab); }); });
}

// Defined here, where Radiology is a complete type, as destroying the owned records requires.
ResultsTabs::~ResultsTabs() = default;

// True means "load at the next visit": this reads nothing itself, it makes each tab fetch its list
// again when it is opened.
void ResultsTabs::setAllFlags() {
    session::state().ResultsTabFlags.fill(true);
    m_ctFlag = m_ptFlag = true;
}

void ResultsTabs::tabSSTab2_Click(int tab) {
    session::State& s = session::state();
    // The flag falls after the load has returned, so a load that throws leaves it set and the next
    // visit to the tab tries again.
    auto once = [](bool& flag, const std::function<void()>& load) {
        if (flag) {
            load();
            flag = false;
        }
    };
    switch (tab) {
    case XRay:
        // Set at each visit, not just with the first load, so the session names the radiology
        // section now in view. The tabs from the laboratory onward leave it unchanged.
        s.ResultSectionCode = QStringLiteral("XR");
        once(s.ResultsTabFlags[FlagXRay], [this] { LoadXrayResults(); });
        break;
    case Ultrasound:
        s.ResultSectionCode = QStringLiteral("UL");
        once(s.ResultsTabFlags[FlagUltrasound], [this] { LoadUltrasoundResults(); });
        break;
    case CT:
        s.ResultSectionCode = QStringLiteral("CT");
        once(m_ctFlag, [this] { LoadCTResults(); });
        break;
    case Laboratory: once(s.ResultsTabFlags[FlagLaboratory], [this] { LoadLaboratoryResults(); }); break;
    case Heart: once(s.ResultsTabFlags[FlagHeart], [this] { Get_HeartResults(); }); break;
    case Rehabilitation: once(m_ptFlag, [this] { Get_PTResults(); }); break;
    case Nuclear: once(s.ResultsTabFlags[FlagNuclear], [this] { Get_NuclearResults(); }); break;
    case Pulmonary: once(s.ResultsTabFlags[FlagPulmonary], [this] { Get_PulmoResults(); }); break;
    default: break;
    }
}

// The X-ray page is current from the start, so no currentChanged announces it; its section code
// and first load are done here instead.
void ResultsTabs::resultsTabShown() {
    session::State& s = session::state();
    s.ResultSectionCode = QStringLiteral("XR");
    if (s.ResultsTabFlags[FlagXRay]) {
        LoadXrayResults();
        s.ResultsTabFlags[FlagXRay] = false;
    }
}

// --- radiology -------------------------------------------------------------

void ResultsTabs::buildRadiology(int tab, const char* caption) {
    // The three radiology tabs differ only in names, label numbers and titles, all picked by tab,
    // which therefore has to be 0, 1 or 2.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabSSTab2(%1)").arg(tab));
    addTab(page, QLatin1String(caption));
    static const char* const kGrids[] = {"mshflexXray", "mshflexUltra", "mshflexCT"};
    static const char* const kBoxes[] = {"txtXrayInterp", "txtUltraInterp", "txtCTInterp"};
    static const char* const kButtons[] = {"cmdResultX", "cmdResultU", "cmdCTexit"};
    // Value labels: Trans. No., Trans. Date, Result Date, Exam. Name, No. of Films, doctor; captions beside them.
    static const int kValues[3][6] = {{6, 7, 8, 9, 10, 11}, {17, 16, 15, 14, 13, 12}, {29, 28, 27, 26, 25, 24}};
    // Each column matches the one in kValues: on the ultrasound tab the transaction number's
    // caption is label 23 and its value label 17. Together the tables use each number from 0 to 35
    // once.
    static const int kCaptions[3][6] = {{0, 1, 2, 3, 4, 5}, {23, 22, 21, 20, 19, 18}, {35, 34, 33, 32, 31, 30}};
    const char* doctorCaption = tab == Ultrasound ? "Sonologist" : "Radiologist";
    const char* captions[6] = {"Trans. No.", "Trans.Date", "Result Date", "Exam. Name", "No. of Films", doctorCaption};

    // Filled here and handed to m_radiology at the end; the handlers capture the tab number and
    // look the record up at each event.
    auto r = std::make_unique<Radiology>();
    r->code = tab == XRay ? "XR" : tab == Ultrasound ? "UL" : "CT";
    r->doctorTitle = tab == Ultrasound ? "Ultrasonologist" : "Radiologist";
    r->sectionTitle = tab == XRay ? "RADIOLOGY SECTION" : tab == Ultrasound ? "ULTRASOUND SECTION" : "CT-SCAN SECTION";
    // The X-ray list leaves its middle name column blank, as loadRadiology() then passes no field
    // for it.
    r->middleName = tab != XRay;
    label(page, QStringLiteral("lblListHeading%1").arg(tab), QStringLiteral("List of Examinations"), 120, 60, 3000);
    r->grid = listGrid(page, QLatin1String(kGrids[tab]), 120, 330, 13300, 2200);
    for (int i = 0; i < 6; ++i) {
        // Two columns of three: entry 4, the number of films, goes to the right column at 2620 +
        // 300 = 2920.
        const int left = i < 3 ? 120 : 6800, top = 2620 + (i % 3) * 300;
        lblXrayInfo[kCaptions[tab][i]] =
            label(page, ui::indexedName("lblXrayInfo", kCaptions[tab][i]), QLatin1String(captions[i]), left, top, 1400);
        lblXrayInfo[kValues[tab][i]] = label(page, ui::indexedName("lblXrayInfo", kValues[tab][i]), {}, left + 1450, top, 5000);
    }
    r->transNo = kValues[tab][0];
    r->transDate = kValues[tab][1];
    r->resultDate = kValues[tab][2];
    r->examName = kValues[tab][3];
    r->films = kValues[tab][4];
    r->doctor = kValues[tab][5];
    label(page, QStringLiteral("lblInterpretation%1").arg(tab), QStringLiteral("Interpretation"), 120, 3540, 3000);
    r->interpretation = textBox(page, QLatin1String(kBoxes[tab]), 120, 3800, 11600, 1340);
    // A reference, so the buttons go into the member map itself and r->buttons stays valid.
    auto& buttons = tab == XRay ? cmdResultX : tab == Ultrasound ? cmdResultU : cmdCTexit;
    r->buttons = &buttons;
    const char* kCaptionsOfButtons[3] = {"Refresh", "", "Print"};
    for (int i = 0; i < 3; ++i) {
        buttons[i] = button(page, ui::indexedName(kButtons[tab], i), QLatin1String(kCaptionsOfButtons[i]), 11850,
                            3800 + i * 470);
        // Button 0 reloads the list, 1 leaves through the callback given to the constructor and 2
        // prints the picked row.
        connect(buttons[i], &QPushButton::clicked, this, [this, tab, i] {
            if (i == 1) {
                m_exit();
                return;
            }
            ui::runShowingErrors([this, tab, i] {
                if (i == 0) loadRadiology(tab);
                else PrintRadiologyResult(tab);
            });
        });
    }
    // Print waits for a row of the list.
    buttons[2]->setEnabled(false);
    connect(r->grid, &ui::FlexGrid::Click, this, [this, tab] { ui::runShowingErrors([this, tab] { radiologyClick(tab); }); });
    // The details always describe the highlighted row, also when keys move it.
    connect(r->grid, &ui::FlexGrid::RowColChange, this, [this, tab] {
        if (!m_radiology[tab]->loading) ui::runShowingErrors([this, tab] { radiologyClick(tab); });
    });
    switch (tab) {
    case XRay: mshflexXray = r->grid; txtXrayInterp = r->interpretation; break;
    case Ultrasound: mshflexUltra = r->grid; txtUltraInterp = r->interpretation; break;
    default: mshflexCT = r->grid; txtCTInterp = r->interpretation; break;
    }
    // From here on the handlers find this tab's record, so nothing before this line may make the
    // grid raise a click or a row change.
    m_radiology[tab] = std::move(r);
}

void ResultsTabs::LoadXrayResults() { loadRadiology(XRay); }
void ResultsTabs::LoadXrayResults(const db::Recordset& results) { loadRadiology(XRay, results); }
void ResultsTabs::LoadUltrasoundResults() { loadRadiology(Ultrasound); }
void ResultsTabs::LoadCTResults() { loadRadiology(CT); }

namespace {
// Indexed by the tab constant, so the order must stay X-ray, ultrasound, CT.
const char* const kRadiologyProcedures[] = {"Hemodialysis..spkidney_getxray", "Hemodialysis..spkidney_getultra",
                                            "Hemodialysis..spKidney_GetCT"};
}

// The same read that loading the X-ray tab makes, but not yet carried out; its records can be
// passed to the LoadXrayResults() that takes a result.
hospitaldb::Read ResultsTabs::xrayRead() const {
    return hospitaldb::Read::call(QLatin1String(kRadiologyProcedures[XRay]), {m_workspace.txtPno->text()});
}

// Radiology is read by txtPno, the other tabs by txtId. The read finishes before the list is
// touched, so an error thrown by it leaves the former list standing.
void ResultsTabs::loadRadiology(int tab) {
    loadRadiology(tab, session::db().call(QLatin1String(kRadiologyProcedures[tab]), {m_workspace.txtPno->text()}));
}

void ResultsTabs::loadRadiology(int tab, const db::Recordset& rs) {
    Radiology& r = *m_radiology[tab];
    // The tab's own details go with its list: no label may describe a row that is gone.
    for (int index : {r.transNo, r.transDate, r.resultDate, r.examName, r.films, r.doctor})
        lblXrayInfo[index]->clear();
    r.interpretation->clear();
    r.selected = -1;
    (*r.buttons)[2]->setEnabled(false);
    // Filling the grid can move its current row, and the row handler would then show details from
    // a half-filled list. The guard lowers the flag even when filling throws.
    r.loading = true;
    const auto loaded = qScopeGuard([&r] { r.loading = false; });
    resetList(*r.grid, tab == XRay ? kXrayFormat : kRadiologyFormat, {1000, 3000, 2000, 2000, 1500, 1500, 1500, 1500, 1500});
    fillResultList(*r.grid, rs,
                   {QString(), QStringLiteral("TRANS. NO"), QStringLiteral("EXAM. NAME"), QStringLiteral("TRANS. DATE"),
                    QStringLiteral("RESULT DATE"), QStringLiteral("DR. LASTNAME"), QStringLiteral("DR. FIRSTNAME"),
                    r.middleName ? QStringLiteral("Dr. MiddleName") : QString(), QStringLiteral("INTERPRETATION"),
                    QStringLiteral("IdNum")},
                   &m_interpretations);
    r.grid->widenColumnsToText({kInterpretationColumn});
    // The list opens on its first result, highlighted: its details show with it.
    if (selectedRow(*r.grid) > 0) radiologyClick(tab);
}

// Returns the current row, or -1 for the heading, a row out of range or a line with no text from
// column 1 on. The last case is the blank line fillResultList() keeps in an empty list.
int ResultsTabs::selectedRow(const ui::FlexGrid& grid) {
    const int row = grid.Row();
    if (row < 1 || row >= grid.Rows())
        return -1;
    for (int col = 1; col < grid.Cols(); ++col)
        if (!grid.TextMatrix(row, col).isEmpty())
            return row;
    return -1;
}

// Runs on a click, on a move by key and directly after a load. It clears first, so a blank line
// leaves empty details and a disabled Print button.
void ResultsTabs::radiologyClick(int tab) {
    Radiology& r = *m_radiology[tab];
    for (int index : {r.transNo, r.transDate, r.resultDate, r.examName, r.doctor})
        lblXrayInfo[index]->clear();
    r.interpretation->clear();
    r.selected = selectedRow(*r.grid);
    (*r.buttons)[2]->setEnabled(r.selected > 0);
    if (r.selected < 0)
        return;
    const ui::FlexGrid& g = *r.grid;
    const int row = r.selected;
    lblXrayInfo[r.transNo]->setText(g.TextMatrix(row, 1));
    lblXrayInfo[r.transDate]->setText(g.TextMatrix(row, 3));
    lblXrayInfo[r.resultDate]->setText(g.TextMatrix(row, 4));
    lblXrayInfo[r.examName]->setText(g.TextMatrix(row, 2));
    // Gives "LASTNAME , FIRSTNAME MIDDLENAME"; for X-ray the last part is empty.
    lblXrayInfo[r.doctor]->setText(g.TextMatrix(row, 5) + QStringLiteral(" , ") + g.TextMatrix(row, 6) +
                                   QLatin1Char(' ') + g.TextMatrix(row, 7));
    // The cell holds just the flattened words, so the formatted text comes from the map; a key
    // that is not there yields an empty text.
    r.interpretation->setHtml(reporting::richTextHtml(m_interpretations.value(resultRowKey(g, row))));
}

// Uses the row remembered by radiologyClick() and does nothing when none is picked or the row lies
// beyond the list.
void ResultsTabs::PrintRadiologyResult(int tab) {
    Radiology& r = *m_radiology[tab];
    if (r.selected < 0 || r.selected >= r.grid->Rows())
        return;
    session::State& s = session::state();
    // Every value comes from the row picked on this very tab, with this tab's department.
    const ui::FlexGrid& g = *r.grid;
    const QString transNo = g.TextMatrix(r.selected, 1);
    const QString resultDate = g.TextMatrix(r.selected, 4);
    s.RadiologyDoctorTitle = QLatin1String(r.doctorTitle);
    s.RadiologySectionTitle = QLatin1String(r.sectionTitle);
    s.RadiologyReportTitle = QStringLiteral("INTERPRETATION");
    const QString employee = currentUser().EmployeeCode();
    // The report takes its values by position, which is why employee, transaction number and
    // result date appear twice. Adding, dropping or moving one shifts all that follow.
    const QVariantList values{s.RadiologySectionTitle, s.HospitalName, s.HospitalAddress, employee, transNo, employee,
                              s.RadiologyDoctorTitle, resultDate, g.TextMatrix(r.selected, 9), QLatin1String(r.code),
                              transNo, s.RadiologyReportTitle, resultDate};
    if (OpenReport(ReportFilePath(QStringLiteral("radioresult.rpt")), values))
        ShowReportViewer(false, QStringLiteral("Radiology Test"), true);
}

// --- laboratory ------------------------------------------------------------

void ResultsTabs::buildLaboratory() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabSSTab2(3)"));
    addTab(page, QStringLiteral("&Laboratory"));
    label(page, QStringLiteral("lblListHeading3"), QStringLiteral("List of Examinations"), 120, 60, 3000);
    mshflexLab = listGrid(page, QStringLiteral("mshflexLab"), 120, 330, 13300, 4350);
    // Lies over the complete list in the same place; cmdTabular_Click() keeps one of the two
    // visible.
    mshflexLabTabular = listGrid(page, QStringLiteral("mshflexLabTabular"), 120, 330, 13300, 4600);
    mshflexLabTabular->setVisible(false);
    cmdLabView = button(page, QStringLiteral("cmdLabView"), QStringLiteral("View"), 120, 4740);
    cmdTabular = button(page, QStringLiteral("cmdTabular"), QStringLiteral("View Tabular Format"), 1440, 4740, 2200);
    cmdPrintTab = button(page, QStringLiteral("cmdPrintTab"), QStringLiteral("Print Tabular Format"), 3760, 4740, 2200);
    // The numbers run the other way from radiology's: here 0 is the exit and 1 the refresh.
    cmdExitResultL[1] = button(page, QStringLiteral("cmdExitResultL(1)"), QStringLiteral("Refresh"), 10900, 4740);
    cmdExitResultL[0] = button(page, QStringLiteral("cmdExitResultL(0)"), QString(), 12200, 4740);
    cmdLabView->setEnabled(false);
    cmdPrintTab->setEnabled(false);
    connect(mshflexLab, &ui::FlexGrid::Click, this, ui::guarded([this] { mshflexLab_Click(); }));
    connect(mshflexLabTabular, &ui::FlexGrid::Click, this, [this] { ui::runShowingErrors([this] { mshflexLabTabular_Click(); }); });
    connect(cmdLabView, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { cmdLabView_Click(); }); });
    connect(cmdTabular, &QPushButton::clicked, this, ui::guarded([this] { cmdTabular_Click(); }));
    connect(cmdPrintTab, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { cmdPrintTab_Click(); }); });
    connect(cmdExitResultL[1], &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { LoadLaboratoryResults(); }); });
    connect(cmdExitResultL[0], &QPushButton::clicked, this, ui::guarded([this] { m_exit(); }));
}

// Reads the complete list and the tabular layout in one go, so both views show the same moment and
// switching between them needs no further read.
void ResultsTabs::LoadLaboratoryResults() {
    ui::FlexGrid& grid = *mshflexLab;
    grid.setRedraw(false);
    resetList(grid, kLabFormat, {1000, 2000, 1000, 4000, 2000, 1000});
    // View waits for a row of this list: a request of the last list is no longer on screen.
    cmdLabView->setEnabled(false);
    // The list and the tabular layout read together.
    clsLaboratoryTabularFormat& tabular = sharedLabTabularFormat();
    // Has to be set before ResultReads() below, because the layout is shared and may still carry
    // another admission.
    tabular.AdmissionNumber = m_workspace.txtId->text();
    // The list's statement goes first and the layout's reads follow, which fixes the meaning of
    // read[0], read[1] and read[2] further down.
    const QList<db::Recordset> read = hospitaldb::readAll(
        session::db(),
        QList<hospitaldb::Read>{hospitaldb::Read::query(
            Ferrowin::clsResults::ResultsStatement(m_workspace.txtId->text(), QStringLiteral("4")))} +
            tabular.ResultReads());
    const int count = fillResultList(grid, read[0],
                                     {QString(), QStringLiteral("RequestNum"), QStringLiteral("ResultDate"),
                                      QStringLiteral("LabExamID"), QStringLiteral("LabExam"),
                                      QStringLiteral("SectionName"), QStringLiteral("Reference")});
    grid.setEnabled(count > 0);
    // Colours whole rows by section. The blank line of an empty list matches no name and stays as
    // it is.
    for (int row = 1; row < grid.Rows(); ++row) {
        const QString section = grid.TextMatrix(row, 5).trimmed();
        for (const SectionColour& c : kSectionColours)
            if (section == QLatin1String(c.name))
                for (int col = 1; col < grid.Cols(); ++col)
                    grid.gridModel()->setCellBackColor(row, col, ui::colourFromBgr(c.bgr));
    }
    grid.setRedraw(true);
    tabular.Load_Results(*mshflexLabTabular, read[1], read[2]);
    // An empty first cell in row 2 is taken to mean that the layout has no results, so there is
    // nothing to switch to.
    cmdTabular->setEnabled(!mshflexLabTabular->TextMatrix(2, 0).isEmpty());
}

// Forgets the former reference before looking at the row, so a click on a blank line cannot leave
// an earlier one for the viewer.
void ResultsTabs::mshflexLab_Click() {
    SelectedLabReference.clear();
    const int row = selectedRow(*mshflexLab);
    cmdLabView->setEnabled(row > 0);
    if (row > 0)
        SelectedLabReference = mshflexLab->TextMatrix(row, 6).trimmed();
}

void ResultsTabs::cmdLabView_Click() {
    const int row = selectedRow(*mshflexLab);
    if (row < 0)
        return;
    LUMORA_User::clsCurrentUser& user = currentUser();
    Ferrowin::clsResults results;
    const db::Recordset rs = results.GetResults(session::db(), m_workspace.txtId->text(), QStringLiteral("4"));
    // The viewer object belongs to the signed-in user and outlives this call, so its fields are
    // set anew each time, the empty status included; otherwise values of an earlier patient could
    // remain.
    lumoraclasses::clsLabViewer& viewer = user.lumoraclasses().clsLabViewer;
    viewer.CSNumber = SelectedLabReference;
    viewer.RequestNum = mshflexLab->TextMatrix(row, 1).trimmed();
    viewer.AutoPrint = true;
    viewer.ViewMode = 0;
    // Without any result the viewer is not opened.
    if (rs.Eof())
        return;
    viewer.HospitalNumber = m_workspace.txtPno->text().trimmed();
    viewer.IDNumber = m_workspace.txtId->text().trimmed();
    viewer.RoomNumber = m_workspace.txtRoom->text().trimmed();
    viewer.PatientName = m_workspace.txtPatient->text();
    viewer.Age = m_workspace.txtAge->text();
    viewer.Sex = m_workspace.txtSex->text();
    viewer.Status.clear();
    viewer.StationID = QStringLiteral("KS");
    viewer.UserId = user.EmployeeCode();
    viewer.Recordset = rs;
    viewer.Show_Results(this);
}

void ResultsTabs::cmdTabular_Click() {
    // isHidden() tells the grid's own state; isVisible() would also be false whenever the page or
    // window around it is not on screen.
    if (mshflexLabTabular->isHidden()) {
        mshflexLabTabular->setVisible(true);
        mshflexLab->setVisible(false);
        cmdTabular->setText(QStringLiteral("View Complete List"));
        cmdPrintTab->setEnabled(true);
    } else {
        mshflexLabTabular->setVisible(false);
        mshflexLab->setVisible(true);
        cmdTabular->setText(QStringLiteral("View Tabular Format"));
        cmdPrintTab->setEnabled(false);
    }
}

void ResultsTabs::mshflexLabTabular_Click() {
    ui::FlexGrid& grid = *mshflexLabTabular;
    const int row = grid.Row();
    // Only an examination's row has a graph: the heading and the section titles carry no code.
    if (row < 1 || row >= grid.Rows() || grid.TextMatrix(row, grid.Cols() - 1).trimmed().isEmpty())
        return;
    // Only the answer No stops here; the last column, tested above, supplies the examination code
    // for the graph.
    if (ui::MsgBox(QStringLiteral("View Graph?"), ui::YesNo, QStringLiteral("Message")) == ui::AnswerNo)
        return;
    const QVariantList values{m_workspace.txtId->text().trimmed(), grid.TextMatrix(row, grid.Cols() - 1).trimmed()};
    if (OpenReport(ReportFilePath(QStringLiteral("LaboratoryResult_InTabularFormat_Graph.rpt")), values))
        ShowReportViewer(false, QString(), false);
}

void ResultsTabs::cmdPrintTab_Click() {
    const frmFinal& w = m_workspace;
    // Nine values by position: the three empty strings hold places between the doctor and txtBT
    // and must stay.
    const QVariantList values{w.txtPno->text().trimmed(), w.HeaderFullName.trimmed(), w.txtSex->text().trimmed(),
                              w.txtAge->text().trimmed(), w.txtDoctor2->text().trimmed(), QString(), QString(),
                              QString(), w.txtBT->text().trimmed()};
    if (OpenReport(ReportFilePath(QStringLiteral("LabResultPrinting-Tabular.rpt")), values))
        ShowReportViewer(false, QStringLiteral("LABORATORY Result"), false);
}

// --- heart station -----------------------------------------------------------

void ResultsTabs::buildHeart() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabSSTab2(4)"));
    addTab(page, QStringLiteral("Heart Station"));
    label(page, QStringLiteral("lblListHeading4"), QStringLiteral("List of Examinations"), 120, 60, 3000);
    mshflexHeart = listGrid(page, QStringLiteral("mshflexHeart"), 120, 330, 13300, 2800);
    fraHeart = ui::make<QGroupBox>(page, QStringLiteral("fraHeart"), 120, 3250, 11600, 1300);
    const char* captions[6] = {"Request No.", "Exam. Date", "Result Date", "Exam. Name", "Attending Doctor", "Cardiologist"};
    for (int i = 0; i < 6; ++i) {
        const int left = i < 3 ? 120 : 5600, top = 240 + (i % 3) * 330;
        // Captions are labels 0 to 5 and their values stand six higher: "Result Date" is label 2,
        // its value label 8.
        lblHEart[i] = label(fraHeart, ui::indexedName("lblHEart", i), QLatin1String(captions[i]), left, top, 1500);
        lblHEart[i + 6] = label(fraHeart, ui::indexedName("lblHEart", i + 6), {}, left + 1550, top, 3900);
    }
    const char* kButtons[3] = {"", "Refresh", "View"};
    for (int i = 0; i < 3; ++i) {
        // Here 0 is the exit, 1 the refresh and 2 the report.
        cmdExitResultE[i] = button(page, ui::indexedName("cmdExitResultE", i), QLatin1String(kButtons[i]), 11850,
                                   3250 + i * 480);
        connect(cmdExitResultE[i], &QPushButton::clicked, this, [this, i] {
            if (i == 0) {
                m_exit();
                return;
            }
            ui::runShowingErrors([this, i] {
                if (i == 1) Get_HeartResults();
                else PrintHeartStationResult();
            });
        });
    }
    connect(mshflexHeart, &ui::FlexGrid::Click, this, [this] { ui::runShowingErrors([this] { mshflexHeart_Click(); }); });
}

void ResultsTabs::Get_HeartResults() {
    // The list and the value labels are emptied before the read, so an error leaves an empty tab
    // and not the rows of an earlier load.
    resetList(*mshflexHeart, kHeartFormat, {1000, 3000, 2000, 2000, 1000, 4000, 4000});
    for (int i = 6; i < 12; ++i)
        lblHEart[i]->clear();
    const db::Recordset rs = session::db().call("STATION..Nurse_GetHrt", {m_workspace.txtId->text()});
    const int count = fillResultList(*mshflexHeart, rs,
                                     {QString(), QStringLiteral("REQUEST NO."), QStringLiteral("EXAMINATION NAME"),
                                      QStringLiteral("TRANS. DATE"), QStringLiteral("RESULT DATE"), QStringLiteral("Form"),
                                      QStringLiteral("ATTN. DOCTOR"), QStringLiteral("CARDIOLOGIST")});
    mshflexHeart->setEnabled(count > 0);
}

void ResultsTabs::mshflexHeart_Click() {
    for (int i = 6; i < 12; ++i)
        lblHEart[i]->clear();
    const int row = selectedRow(*mshflexHeart);
    if (row < 0)
        return;
    const ui::FlexGrid& g = *mshflexHeart;
    Brenmark::clsCodeSearch& search = session::CodeSearch();
    // Column 6 goes to label 10 and column 7 to label 11. The name is taken straight after each
    // search, since both searches use the same shared component; a code that is not found leaves
    // its label empty.
    for (const auto& [col, labelIndex] : {std::pair{6, 10}, std::pair{7, 11}}) {
        const QString code = g.TextMatrix(row, col).trimmed();
        if (!code.isEmpty() && search.SearchListing(code, 1))
            lblHEart[labelIndex]->setText(QStringLiteral("DR. ") + search.DoctorRecord()[QStringLiteral("FirstName")] +
                                          QLatin1Char(' ') + search.DoctorRecord()[QStringLiteral("LastName")]);
    }
    lblHEart[6]->setText(g.TextMatrix(row, 1));
    lblHEart[7]->setText(g.TextMatrix(row, 3));
    lblHEart[8]->setText(g.TextMatrix(row, 4));
    lblHEart[9]->setText(g.TextMatrix(row, 2));
}

// Picks the report by the row's form letter, runs that form's procedure and then opens the report.
// A letter outside A to D, or an empty one, ends without a report.
void ResultsTabs::PrintHeartStationResult() {
    const ui::FlexGrid& g = *mshflexHeart;
    const int row = selectedRow(g);
    if (row < 0)
        return;
    const QString letter = g.TextMatrix(row, 5);
    const HeartForm* form = nullptr;
    for (const HeartForm& f : kHeartForms)
        if (letter == QLatin1String(f.letter))
            form = &f;
    if (!form)
        return;
    const frmFinal& w = m_workspace;
    const QString request = g.TextMatrix(row, 1);
    const QString cardiologist = g.TextMatrix(row, 7);
    // The address of the workspace's own patient, read afresh: never one another window left behind.
    QString address;
    auto& master = currentUser().lumoraclasses().clsPatientSearch.PatientMaster;
    // If the patient cannot be loaded the address stays empty and the report is still made.
    if (master.LoadPatient(w.txtPno->text()))
        address = master.Address.CompleteAddress;
    db::Connection& c = session::db();
    // Form A's procedure takes the patient's details as well, the others just the request number.
    // The call has to come before the report is opened, and its records are not used here.
    if (*form->letter == 'A')
        c.call(QLatin1String(form->procedure), {request, cardiologist, w.txtPatient->text(), w.txtAge->text(),
                                                w.txtSex->text(), w.txtStatus->text(), w.txtRoom->text(), address});
    else
        c.call(QLatin1String(form->procedure), {request});

    const QString header = session::state().EcgReportHeader.trimmed();
    const QString employee = currentUser().EmployeeName();
    QVariantList values;
    // Each report expects its own order: B begins with the request and then the header, D puts the
    // patient number fourth, and A and C carry it last. The empty strings hold places and must not
    // be dropped.
    switch (*form->letter) {
    case 'A':
        values = {header, request, employee, w.txtPatient->text(), w.txtAge->text(), w.txtSex->text(), w.txtStatus->text(),
                  w.txtRoom->text(), w.txtDoctor2->text(), cardiologist, address, w.txtPno->text()};
        break;
    case 'B':
        values = {request, header, employee, w.txtPatient->text(), w.txtAge->text(), w.txtSex->text(), QString(),
                  w.txtDoctor2->text(), w.txtRoom->text(), cardiologist, address};
        break;
    case 'C':
        values = {header, request, employee, w.txtPatient->text(), w.txtAge->text(), w.txtSex->text(), QString(),
                  w.txtDoctor2->text(), w.txtRoom->text(), cardiologist, address, w.txtPno->text()};
        break;
    // Only D is left here, as other letters have already returned above.
    default:
        values = {header, request, employee, w.txtPno->text(), w.txtPatient->text(), w.txtAge->text(), w.txtSex->text(),
                  w.txtRoom->text(), QString(), cardiologist, address};
        break;
    }
    if (OpenReport(ReportFilePath(QLatin1String(form->file)), values))
        ShowReportViewer(false, QLatin1String(form->caption), false);
}

// --- rehabilitation, nuclear medicine, pulmonary ------------------------------

void ResultsTabs::buildRehabilitation() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabSSTab2(5)"));
    addTab(page, QStringLiteral("Rehab. Medicine"));
    label(page, QStringLiteral("lblListHeading5"), QStringLiteral("List of Examinations"), 120, 60, 3000);
    mshflexPT = listGrid(page, QStringLiteral("mshflexPT"), 120, 330, 13300, 2600);
    const char* captions[3] = {"Result", "Initial Evaluation", "Endorsement"};
    for (int i = 0; i < 3; ++i) {
        // Three frames side by side, 4450 apart: they start at 120, 4570 and 9020. Box i later
        // shows grid column 5 + i.
        fraPT[i] = ui::make<QGroupBox>(page, ui::indexedName("fraPT", i), 120 + i * 4450, 3050, 4350, 2100);
        fraPT[i]->setTitle(QLatin1String(captions[i]));
        txtPT[i] = textBox(fraPT[i], ui::indexedName("txtPT", i), 120, 300, 4100, 1680);
    }
    connect(mshflexPT, &ui::FlexGrid::Click, this, ui::guarded([this] { mshflexPT_Click(); }));
}

void ResultsTabs::Get_PTResults() {
    resetList(*mshflexPT, kPTFormat, {1000, 1000, 2500, 1200, 2000, 2000, 2000});
    // Boxes are emptied with the list, so no text remains from a row that is gone. This tab has no
    // refresh button; its flag is raised again by setAllFlags().
    for (auto& [i, box] : txtPT)
        box->clear();
    const db::Recordset rs = session::db().call("STATION..Nurse_GetPT", {m_workspace.txtId->text()});
    const int count = fillResultList(*mshflexPT, rs,
                                     {QString(), QStringLiteral("REF. NO"), QStringLiteral("REQ. NO"),
                                      QStringLiteral("EXAM. NAME"), QStringLiteral("RESULT DATE"), QStringLiteral("result"),
                                      QStringLiteral("INITIALEVALUATION"), QStringLiteral("Endorsement")});
    mshflexPT->setEnabled(count > 0);
}

void ResultsTabs::mshflexPT_Click() {
    for (auto& [i, box] : txtPT)
        box->clear();
    const int row = mshflexPT->Row();
    if (row < 1 || row >= mshflexPT->Rows())
        return;
    // Columns 5, 6 and 7 are result, initial evaluation and endorsement. The blank line of an
    // empty list would simply give three empty boxes.
    for (int i = 0; i < 3; ++i)
        txtPT[i]->setPlainText(mshflexPT->TextMatrix(row, 5 + i));
}

// Builds the nuclear or the pulmonary page from one layout; the flag picks the names, the members
// filled and the numbering of the captions.
void ResultsTabs::buildClinical(bool nuclear) {
    const int tab = nuclear ? Nuclear : Pulmonary;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabSSTab2(%1)").arg(tab));
    addTab(page, nuclear ? QStringLiteral("Nuclear") : QStringLiteral("Pulmonary"));
    label(page, QStringLiteral("lblListHeading%1").arg(tab), QStringLiteral("List of Examinations"), 120, 60, 3000);
    ui::FlexGrid* grid = listGrid(page, QLatin1String(nuclear ? "mshflexNuclear" : "mshflexPulmo"), 120, 330, 13300, 2400);
    auto& labels = nuclear ? lblNuclearInfo : lblPulmoInfo;
    const char* array = nuclear ? "lblNuclearInfo" : "lblPulmoInfo";
    // Captions by value label 5..9: Trans. No., Trans. Date, Result Date, Exam. Name, doctor.
    const char* captions[5] = {"Trans. No.", "Trans. Date", "Result Date", "Exam. Name",
                               nuclear ? "Attending Dr." : "Doctor"};
    // Only the captions are numbered differently: "Trans. Date" is label 2 for nuclear and 1 for
    // pulmonary. The values are 5 to 9 in the same order on both, so loading and clicking can
    // share their code.
    const int captionIndex[2][5] = {{0, 2, 4, 1, 3}, {0, 1, 2, 3, 4}};
    // First line: transaction number, result date, doctor; second: transaction date, examination.
    const int lefts[5] = {120, 120, 4600, 4600, 9000};
    const int tops[5] = {2850, 3150, 2850, 3150, 2850};
    for (int i = 0; i < 5; ++i) {
        const int c = captionIndex[nuclear ? 0 : 1][i];
        labels[c] = label(page, ui::indexedName(array, c), QLatin1String(captions[i]), lefts[i], tops[i], 1300);
        labels[5 + i] = label(page, ui::indexedName(array, 5 + i), {}, lefts[i] + 1350, tops[i], 3000);
    }
    label(page, QStringLiteral("lblInterpretation%1").arg(tab), QStringLiteral("Interpretation"), 120, 3480, 3000);
    QTextEdit* box = textBox(page, QLatin1String(nuclear ? "txtNucInterp" : "txtPulmoInterpretation"), 120, 3740, 11600, 1400);
    // Refers to the member map, so the buttons created below are stored in the object.
    auto& buttons = nuclear ? cmdNuclear : cmdPulmo;
    for (int i = 0; i < 2; ++i) {
        buttons[i] = button(page, ui::indexedName(nuclear ? "cmdNuclear" : "cmdPulmo", i),
                            i == 0 ? QStringLiteral("Refresh") : QString(), 11850, 3740 + i * 540);
        connect(buttons[i], &QPushButton::clicked, this, [this, i, nuclear] {
            if (i == 0) ui::runShowingErrors([this, nuclear] { loadClinical(nuclear); });
            else m_exit();
        });
    }
    if (nuclear) {
        mshflexNuclear = grid;
        txtNucInterp = box;
    } else {
        mshflexPulmo = grid;
        txtPulmoInterpretation = box;
    }
    connect(grid, &ui::FlexGrid::Click, this, ui::guarded([this, nuclear] { clinicalClick(nuclear); }));
}

void ResultsTabs::Get_NuclearResults() { loadClinical(true); }
void ResultsTabs::Get_PulmoResults() { loadClinical(false); }

// Empties the list, value labels and text box before reading, then fills the list and stores the
// original interpretations under their row keys for clinicalClick().
void ResultsTabs::loadClinical(bool nuclear) {
    ui::FlexGrid& grid = nuclear ? *mshflexNuclear : *mshflexPulmo;
    auto& labels = nuclear ? lblNuclearInfo : lblPulmoInfo;
    resetList(grid, kClinicalFormat, {1000, 3000, 2000, 2000, 1500, 1500, 1500, 1500});
    for (int i = 5; i < 10; ++i)
        labels[i]->clear();
    (nuclear ? txtNucInterp : txtPulmoInterpretation)->clear();
    const db::Recordset rs = session::db().call(nuclear ? "STATION..Nurse_GetNuclear" : "STATION..Nurse_GetPulmo",
                                                {m_workspace.txtId->text()});
    // The field names are those of these procedures and differ slightly from radiology's: the
    // transaction number ends in a dot here. The order follows kClinicalFormat, with no Idnum
    // column.
    const int count = fillResultList(grid, rs,
                                     {QString(), QStringLiteral("TRANS. NO."), QStringLiteral("EXAM. NAME"),
                                      QStringLiteral("TRANS. DATE"), QStringLiteral("RESULT DATE"),
                                      QStringLiteral("DR. LASTNAME"), QStringLiteral("DR. FIRSTNAME"),
                                      QStringLiteral("Dr. MiddleName"), QStringLiteral("INTERPRETATION")},
                                     &m_interpretations);
    // An empty list is disabled, so its blank line cannot be clicked and shown as a result.
    grid.setEnabled(count > 0);
}

// Shows the clicked row in labels 5 to 9. The labels follow the captions and not the grid, so
// column 3 goes to label 6, column 4 to label 7 and column 2 to label 8.
void ResultsTabs::clinicalClick(bool nuclear) {
    ui::FlexGrid& g = nuclear ? *mshflexNuclear : *mshflexPulmo;
    auto& labels = nuclear ? lblNuclearInfo : lblPulmoInfo;
    QTextEdit* box = nuclear ? txtNucInterp : txtPulmoInterpretation;
    for (int i = 5; i < 10; ++i)
        labels[i]->clear();
    box->clear();
    const int row = g.Row();
    if (g.Rows() <= 1 || row < 1)
        return;
    labels[5]->setText(g.TextMatrix(row, 1));
    labels[6]->setText(g.TextMatrix(row, 3));
    labels[7]->setText(g.TextMatrix(row, 4));
    labels[8]->setText(g.TextMatrix(row, 2));
    labels[9]->setText(g.TextMatrix(row, 5) + QStringLiteral(" , ") + g.TextMatrix(row, 6) + QLatin1Char(' ') +
                       g.TextMatrix(row, 7));
    // Kept as rich text, as radiology's are: shown formatted, plain text as typed.
    box->setHtml(reporting::richTextHtml(m_interpretations.value(resultRowKey(g, row))));
}

} // namespace workspace
