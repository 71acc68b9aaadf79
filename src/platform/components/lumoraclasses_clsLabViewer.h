#pragma once
#include <QString>

#include <functional>

#include "platform/db/Recordset.h"

class QWidget;

namespace db {
class Connection;
}

namespace lumoraclasses {

/// The laboratory result viewer of the hospital's classes: shows the tests of one
/// resulted request of the patient set on it, with a Print button. It reads
/// through the current user's connection; nobody hands it one.
class clsLabViewer {
public:
    explicit clsLabViewer(std::function<db::Connection*()> connection);

    QString CSNumber;        ///< the charge slip of the request, shown in the heading
    QString RequestNum;
    bool AutoPrint = false;  ///< kept; printing waits for the Print button
    short ViewMode = 0;
    QString HospitalNumber, IDNumber, RoomNumber, PatientName, Age, Sex, Status, StationID, UserId;
    /// The stay's results as the caller read them; Show_Results shows nothing without one.
    db::Recordset Recordset;

    /// Opens the viewer window modally on RequestNum's tests: each test's result,
    /// unit, normal values, high/low mark and result date. Returns when it closes.
    void Show_Results(QWidget* parent = nullptr);

    /// The request's tests, in the order the laboratory released them, with the
    /// fields "LabExam", "TestName", "Result", "Unit", "NormalValue", "Flag" and "ResultDate".
    db::Recordset tests() const;
    /// The printable page of the request: heading, patient and the tests' table.
    QString printHtml(const db::Recordset& tests) const;

private:
    std::function<db::Connection*()> m_connection;
};

} // namespace lumoraclasses
