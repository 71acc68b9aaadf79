/*
 * Carries values between the sheet's controls and the treatment record, driven by the table that
 * fields() returns. Each entry's kind decides how its value is read or written, and SheetControls
 * hides whether the other side is a real window. The two directions are not mirror images: session
 * values and the date go only into the record, and the machine's description goes only onto the
 * sheet.
 */
#include "TreatmentRecordBinding.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include "dialysis/clsSaveTreatmentRecord.h"
#include "platform/ui/FlexGrid.h"
#include "session/Session.h"
#include "session/Tirranel_clshemomain.h"

namespace treatment {

namespace {

QString objectNameOf(const char* control, int index) {
    const QString name = QString::fromLatin1(control);
    // A negative index means a single control: "chkEPO" with -1 stays "chkEPO", while
    // "txtHospital" with 0 becomes "txtHospital(0)".
    return index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(index);
}

} // namespace

template <class T> T* WidgetSheetControls::find(const char* control, int index) const {
    // The callers use the result without a test, so a control of this name and type must exist in
    // the window; the assertion names the one that does not.
    T* w = m_window->findChild<T*>(objectNameOf(control, index));
    Q_ASSERT_X(w, "WidgetSheetControls", control);
    return w;
}

QString WidgetSheetControls::text(const char* control, int index) const {
    const QString name = objectNameOf(control, index);
    // The table does not tell one-line from multi-line boxes, so both types are tried under the
    // same name.
    if (auto* box = m_window->findChild<QLineEdit*>(name)) return box->text();
    if (auto* box = m_window->findChild<QPlainTextEdit*>(name)) return box->toPlainText();
    Q_ASSERT_X(false, "WidgetSheetControls::text", control);
    return {};
}

void WidgetSheetControls::setText(const char* control, int index, const QString& text) {
    const QString name = objectNameOf(control, index);
    if (auto* box = m_window->findChild<QLineEdit*>(name)) return box->setText(text);
    if (auto* box = m_window->findChild<QPlainTextEdit*>(name)) return box->setPlainText(text);
    Q_ASSERT_X(false, "WidgetSheetControls::setText", control);
}

bool WidgetSheetControls::ticked(const char* control, int index) const {
    return find<QCheckBox>(control, index)->isChecked();
}

void WidgetSheetControls::setTicked(const char* control, int index, bool on) {
    find<QCheckBox>(control, index)->setChecked(on);
}

QString WidgetSheetControls::cell(const char* grid, int row, int col) const {
    // The grid is a single control, hence -1; the row and column address the cell inside it.
    return find<ui::FlexGrid>(grid, -1)->TextMatrix(row, col);
}

void WidgetSheetControls::setCell(const char* grid, int row, int col, const QString& text) {
    find<ui::FlexGrid>(grid, -1)->setTextMatrix(row, col, text);
}

QDate WidgetSheetControls::date(const char* control, int index) const {
    return find<QDateEdit>(control, index)->date();
}

SessionValues currentSessionValues() {
    const Tirranel::clshemomain& hemo = session::HemoSessionObject();
    return {hemo.strRequestNumber(), hemo.strGlobalPatientType(), session::CurrentEmployeeCode()};
}

bool flagIsSet(const QString& stored) {
    bool ok = false;
    const double v = stored.trimmed().toDouble(&ok);
    // "1", " -1 " and "0.5" count as set; "0", "0.00" and an empty text do not.
    return ok && v != 0;
}

QString dateText(const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); }

QDate dateFromText(const QString& stored) {
    const QString t = stored.trimmed();
    // The first ten characters are the date part of yyyy-MM-dd, so a time stored after it is
    // ignored.
    QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    // Here the date ends at the first blank, which again drops a time; text in neither form
    // returns an invalid date, which dateText turns into an empty text.
    if (!d.isValid()) d = QDate::fromString(t.section(QLatin1Char(' '), 0, 0), QStringLiteral("MM/dd/yyyy"));
    return d;
}

std::vector<ui::StoredCell> recordColumnsOf(const char* grid, int cols) {
    std::vector<ui::StoredCell> out;
    // Grid rows are not told apart: fields of several rows in one column each give an entry of
    // their own, and columns outside 0 to cols - 1 are left out.
    for (const Field& f : fields())
        if (f.kind == Kind::Cell && qstrcmp(f.control, grid) == 0 && f.column >= 0 && f.column < cols)
            out.push_back({f.column, QString::fromLatin1(f.name)});
    return out;
}

void SheetToTreatmentRecord(const SheetControls& sheet, const SessionValues& session, clsSaveTreatmentRecord& record) {
    for (const Field& f : fields()) {
        switch (f.kind) {
        case Kind::Text: record.setValue(f.number, sheet.text(f.control, f.index)); break;
        case Kind::Cell: record.setValue(f.number, sheet.cell(f.control, f.index, f.column)); break;
        case Kind::Flag:
            record.setValue(f.number, sheet.ticked(f.control, f.index) ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case Kind::Flagged: {
            // Field numbers count from 1 and the table from 0, so flag 12 is entry 11; this holds
            // only while the table is in number order without gaps.
            const Field& flag = fields()[size_t(f.flag - 1)];
            // Text still standing in the box of an unticked flag is stored as empty.
            record.setValue(f.number, sheet.ticked(flag.control, flag.index) ? sheet.text(f.control, f.index)
                                                                             : QString());
            break;
        }
        case Kind::Session:
            if (f.number == number_RequestNum) record.setRequestNum(session.requestNumber);
            else if (f.number == number_PatientType) record.setPatientType(session.patientType);
            else if (f.number == number_UserId) record.setUserId(session.employeeCode);
            break;
        case Kind::Date: record.setValue(f.number, dateText(sheet.date(f.control, f.index))); break;
        case Kind::Shown: break;   // the machine's description comes from the machine file, never from the sheet
        }
    }
}

void TreatmentRecordToSheet(const clsSaveTreatmentRecord& record, SheetControls& sheet) {
    for (const Field& f : fields()) {
        const QString v = record.value(f.number);
        switch (f.kind) {
        case Kind::Text:
        case Kind::Shown: sheet.setText(f.control, f.index, v); break;
        case Kind::Cell: sheet.setCell(f.control, f.index, f.column, v); break;
        case Kind::Flag: sheet.setTicked(f.control, f.index, flagIsSet(v)); break;
        case Kind::Flagged:
            // The flag is read from the record, not from its check box, so the order in which the
            // two are filled does not matter; with the flag unset the box keeps what it shows.
            if (flagIsSet(record.value(f.flag))) sheet.setText(f.control, f.index, v);
            break;
        case Kind::Session:
        case Kind::Date: break;   // the window sets its date itself
        }
    }
}

} // namespace treatment
