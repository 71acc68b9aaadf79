#pragma once
#include <QList>
#include <QString>

#include <functional>

namespace db { class Connection; class Recordset; struct Statement; }

namespace Pavrello {

/// The hospital system's patient record: one admission or outpatient visit with
/// the particulars the return and discharge windows show in their headers.
class Patient {
public:
    using ConnectionSource = std::function<db::Connection*()>;
    explicit Patient(ConnectionSource source);

    /// Loads the admission or visit with this number. False, with every value
    /// emptied, when there is none: a failed look-up never shows the last patient.
    bool LoadInfo(const QString& idNum);
    /// The reads behind it, in one round trip, for a window that reads them with
    /// its other reads; and the load from what they gave, in their order.
    static QList<db::Statement> InfoQueries(const QString& idNum);
    bool LoadInfo(const QList<db::Recordset>& read);

    QString AdmissionNumber;
    QString HospitalNumber;
    QString StationID;
    QString Station;
    QString PatientName;   ///< "Last, First Middle"
    QString Doctor;        ///< the attending doctor, "Dr. First Last"
    QString RoomNumber;
    QString Room;          ///< the room's class
    QString Age;           ///< completed years on the server date
    QString Sex;

private:
    void clear();
    ConnectionSource m_source;
};

} // namespace Pavrello
