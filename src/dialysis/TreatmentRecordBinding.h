#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/ui/BoxLength.h"

class QWidget;
class clsSaveTreatmentRecord;

namespace treatment {

/// The sheet's controls as the binding reads and writes them, by the control's
/// name and index (a grid's cells by row and column). The window gives its own;
/// tests give a plain one.
class SheetControls {
public:
    virtual ~SheetControls() = default;
    virtual QString text(const char* control, int index) const = 0;
    virtual void setText(const char* control, int index, const QString& text) = 0;
    virtual bool ticked(const char* control, int index) const = 0;
    virtual void setTicked(const char* control, int index, bool on) = 0;
    virtual QString cell(const char* grid, int row, int col) const = 0;
    virtual void setCell(const char* grid, int row, int col, const QString& text) = 0;
    virtual QDate date(const char* control, int index) const = 0;
};

/// The controls of a window found by objectName: "txtHospital(0)" for an element
/// of an array, "chkEPO" for a single control.
class WidgetSheetControls : public SheetControls {
public:
    explicit WidgetSheetControls(QWidget* window) : m_window(window) {}
    QString text(const char* control, int index) const override;
    void setText(const char* control, int index, const QString& text) override;
    bool ticked(const char* control, int index) const override;
    void setTicked(const char* control, int index, bool on) override;
    QString cell(const char* grid, int row, int col) const override;
    void setCell(const char* grid, int row, int col, const QString& text) override;
    QDate date(const char* control, int index) const override;

private:
    template <class T> T* find(const char* control, int index) const;
    QWidget* m_window;
};

/// What the sheet's save takes from the session rather than from a control.
struct SessionValues {
    QString requestNumber;   ///< the dialysis session component's strRequestNumber
    QString patientType;     ///< its strGlobalPatientType
    QString employeeCode;    ///< the signed-in user's EmployeeCode
};
/// The values as the session holds them now.
SessionValues currentSessionValues();

/// A stored flag ticks its box when it reads as a number other than 0; any text
/// that is not a number ("", "x") leaves it unticked.
bool flagIsSet(const QString& stored);

/// ResultDate as stored: yyyy-MM-dd. Reading back also takes mm/dd/yyyy.
QString dateText(const QDate& d);
QDate dateFromText(const QString& stored);

/// Copies the sheet into the record: every field but MachineName, in the
/// record's order; a flagged text only while its box is ticked.
void SheetToTreatmentRecord(const SheetControls& sheet, const SessionValues& session, clsSaveTreatmentRecord& record);
/// Copies the record onto the sheet: every shown field (RequestNum, PatientType,
/// ResultDate and UserId are not shown); a flagged text only while its flag is set.
void TreatmentRecordToSheet(const clsSaveTreatmentRecord& record, SheetControls& sheet);

/// The record's columns that a grid of the hemodialysis sheet fills, each with
/// its grid column (for ui::fitCellsToColumns).
std::vector<ui::StoredCell> recordColumnsOf(const char* grid, int cols);

} // namespace treatment
