/*
 * Reads the tests of one laboratory request and shows them in a modal window, from which they can
 * be printed. Show_Results runs the query once through tests() and keeps that result for both the
 * table and the Print button, so paper and screen carry the same rows. Both pass each value
 * through cell(), which gives them the same text. The caller sets the request, the patient's
 * fields and Recordset before calling Show_Results; errors from the query reach that caller.
 */
#include "lumoraclasses_clsLabViewer.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/db/Connection.h"
#include "platform/reporting/Dialogs.h"
#include "platform/reporting/PagedReport.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

namespace lumoraclasses {

namespace {

// The inner joins drop an examination that has no test rows. Rows sort by examination name, then
// line number, with the test's ID settling ties. The quoted aliases are the names cell() looks up.
constexpr auto kTests =
    "select e.LabExam as \"LabExam\", t.TestName as \"TestName\", t.Result as \"Result\", t.Unit as \"Unit\", "
    "t.NormalValue as \"NormalValue\", t.ResultFlag as \"Flag\", q.ResultDate as \"ResultDate\" "
    "from Laboratory..tbLabResultRequest q "
    "join Laboratory..tbLabResultExam e on e.RequestNum = q.RequestNum "
    "join Laboratory..tbLabResultTest t on t.RequestNum = e.RequestNum and t.LabExamID = e.LabExamID "
    "where q.RequestNum = ? order by e.LabExam, t.LineNo, t.LabResultTestID";

// Pairs with kHeadings by position, so a new column needs an entry at the same index in both and
// an alias in kTests.
const char* const kColumns[] = {"LabExam", "TestName", "Result", "Unit", "NormalValue", "Flag", "ResultDate"};
const char* const kHeadings[] = {"Examination", "Test", "Result", "Unit", "Normal Values", "H/L", "Result Date"};

QString cell(const db::Recordset& rs, const char* field) {
    const QVariant v = rs.Fields(QLatin1String(field));
    if (v.isNull())
        return {};
    // The field's name is checked too, because a date may arrive as plain text, as from SQLite.
    // For example, 2024-03-05 14:07 becomes "03/05/2024 02:07 PM"; a value that does not read as a
    // date falls through to its raw text.
    if (v.typeId() == QMetaType::QDateTime || QLatin1String(field) == QLatin1String("ResultDate")) {
        const QDateTime at = rs.dateTime(QLatin1String(field));
        if (at.isValid())
            return QLocale::c().toString(at, QStringLiteral("MM/dd/yyyy hh:mm AP"));
    }
    return v.toString();
}

} // namespace

clsLabViewer::clsLabViewer(std::function<db::Connection*()> connection) : m_connection(std::move(connection)) {}

db::Recordset clsLabViewer::tests() const {
    // The connection is asked for at each call and not kept, so the query runs on whichever one is
    // current.
    db::Connection* c = m_connection ? m_connection() : nullptr;
    if (!c)
        throw db::Error(QStringLiteral("The laboratory result viewer has no connection: nobody is signed in."));
    return c->query(kTests, {RequestNum.trimmed()});
}

QString clsLabViewer::printHtml(const db::Recordset& rows) const {
    // Moving through the rows changes the recordset's position, so a copy is walked.
    db::Recordset rs = rows;
    // One arg() call fills every mark in a single pass, so a "%2" inside a patient's name stays as
    // typed.
    QString html = QStringLiteral("<h2 align=\"center\">LABORATORY RESULT</h2>"
                                  "<table width=\"100%\" cellpadding=\"2\"><tr><td>Patient: <b>%1</b></td>"
                                  "<td>Hospital #: %2</td><td>Admission #: %3</td></tr>"
                                  "<tr><td>Age/Sex: %4 / %5</td><td>Room: %6</td><td>Request #: %7 &nbsp; CS #: %8</td></tr>"
                                  "</table><br/>")
                       .arg(PatientName.toHtmlEscaped(), HospitalNumber.toHtmlEscaped(), IDNumber.toHtmlEscaped(),
                            Age.toHtmlEscaped(), Sex.toHtmlEscaped(), RoomNumber.toHtmlEscaped(),
                            RequestNum.toHtmlEscaped(), CSNumber.toHtmlEscaped());
    html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><thead><tr>");
    for (const char* h : kHeadings)
        html += QStringLiteral("<th align=\"left\">%1</th>").arg(QLatin1String(h));
    html += QStringLiteral("</tr></thead>");
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        html += QStringLiteral("<tr>");
        for (const char* f : kColumns) {
            const QString text = cell(rs, f).toHtmlEscaped();
            html += QLatin1String(f) == QLatin1String("Flag") && !text.isEmpty()
                        ? QStringLiteral("<td><b>%1</b></td>").arg(text)
                        : QStringLiteral("<td>%1</td>").arg(text);
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    return html;
}

void clsLabViewer::Show_Results(QWidget* parent) {
    // This tests for columns, not rows: a result with fields but no records still opens the
    // window.
    if (Recordset.FieldCount() == 0)
        return;
    const db::Recordset rows = tests();

    QDialog window(parent);
    window.setObjectName(QStringLiteral("frmLabViewer"));
    window.setWindowTitle(QStringLiteral("Laboratory Result"));
    window.resize(ui::twips(11000), ui::twips(6000));
    auto* layout = new QVBoxLayout(&window);
    auto* heading = ui::make<QLabel>(&window, QStringLiteral("lblPatient"));
    heading->setText(QStringLiteral("%1   Hospital # %2   Request # %3").arg(PatientName, HospitalNumber.trimmed(),
                                                                              RequestNum.trimmed()));
    layout->addWidget(heading);

    auto* table = ui::make<QTableWidget>(&window, QStringLiteral("tblTests"));
    table->setColumnCount(int(std::size(kColumns)));
    table->setCornerButtonEnabled(false);   // a results table to read: nothing to select whole
    // The rows must exist before the loop below, since setItem ignores a cell outside the table.
    table->setRowCount(rows.RecordCount());
    QStringList headings;
    for (const char* h : kHeadings)
        headings << QLatin1String(h);
    table->setHorizontalHeaderLabels(headings);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    db::Recordset rs = rows;
    int r = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++r)
        for (int col = 0; col < int(std::size(kColumns)); ++col)
            table->setItem(r, col, new QTableWidgetItem(cell(rs, kColumns[col])));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(table);

    auto* print = ui::make<QPushButton>(&window, QStringLiteral("cmdPrint"));
    print->setText(QStringLiteral("&Print"));
    print->setEnabled(rows.RecordCount() > 0);
    layout->addWidget(print);
    // The rows are captured by value; this and window can be held by reference because exec()
    // blocks until the window closes.
    QObject::connect(print, &QPushButton::clicked, &window, [this, rows, &window] {
        ui::runShowingErrors([&] {
            reporting::PagedReport::Input input;
            input.title = QStringLiteral("Laboratory Result");
            input.bodyHtml = printHtml(rows);
            const reporting::PagedReport report(input);
            reporting::printWithDialog(report, &window);
        });
    });
    window.exec();
}

} // namespace lumoraclasses
