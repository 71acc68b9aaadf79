/*
 * Looks up an outpatient registration by visit number and keeps its fields as display texts.
 * ValidatePatient queries first and opens the pick list only when the number does not give exactly
 * one row; the chosen registration then goes through read, which builds a complete set of values
 * before the kept set is replaced. Database errors and missing mandatory columns end in the same
 * message and a false result.
 */
#include "clsOutpatientSearch.h"

#include "patients/frmRegisteredOPD.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"

namespace {

constexpr auto kDate = "mm/dd/yyyy";
constexpr auto kTime = "hh:mmAM/PM";

// A column the registration must have: Null is an error rather than a value.
QString required(const db::Recordset& rs, const char* column) {
    const QString name = QString::fromLatin1(column);
    const QVariant& v = rs.Fields(name);
    if (v.isNull())
        throw db::Error(QStringLiteral("The registration %1 has no %2.").arg(rs.text(QStringLiteral("IdNum")), name));
    return v.toString();
}

// Null gives an empty text here, which is how an open visit shows no discharge or billing date.
QString formatted(const db::Recordset& rs, const char* column, const char* pattern) {
    const QVariant& v = rs.Fields(QString::fromLatin1(column));
    return v.isNull() ? QString() : text::Format(db::toDateTime(v), QString::fromLatin1(pattern));
}

} // namespace

// All values are read before any is kept, so a registration that lacks one
// leaves the last good values whole.
clsOutpatientSearch::Values clsOutpatientSearch::read(const db::Recordset& rs) {
    Values v{};
    v[IdNum] = required(rs, "IdNum");
    v[HospNum] = required(rs, "HospNum");
    v[Last] = required(rs, "LastName");
    v[First] = required(rs, "FirstName");
    v[Middle] = required(rs, "MiddleName");
    v[Account] = rs.text(QStringLiteral("AccountNum"));
    v[CompanyName] = required(rs, "Company");
    // Called for its check alone: formatted would quietly turn a Null admission date into empty
    // texts.
    required(rs, "AdmDate");
    v[AdmDay] = formatted(rs, "AdmDate", kDate);
    v[AdmClock] = formatted(rs, "AdmDate", kTime);
    v[DcrDay] = formatted(rs, "DcrDate", kDate);
    v[DcrClock] = formatted(rs, "DcrDate", kTime);
    v[Billing] = formatted(rs, "BillingDate", kDate);
    v[SexCode] = rs.text(QStringLiteral("Sex"));
    v[Born] = formatted(rs, "BirthDate", "Short Date");
    v[AgeText] = rs.text(QStringLiteral("Age"));
    v[House] = rs.text(QStringLiteral("HouseStreet"));
    v[BarangayName] = rs.text(QStringLiteral("Barangay"));
    v[TownName] = rs.text(QStringLiteral("Town"));
    v[ProvinceName] = rs.text(QStringLiteral("Province"));
    const QString civil = rs.text(QStringLiteral("CivilStatus"));
    // A Null or empty civil status becomes "1", so this value is never empty after a successful
    // read.
    v[Civil] = civil.isEmpty() ? QStringLiteral("1") : civil;
    return v;
}

bool clsOutpatientSearch::ValidatePatient(const QString& number, QWidget* parent) {
    try {
        // All registrations, by visit number.
        const auto byNumber = [](const QString& n) {
            const session::ProcedureCall call = frmRegisteredOPD::spOutpatient(false, 1, n);
            return session::db().call(call.procedure, call.values);
        };
        db::Recordset rs = byNumber(number);
        // No match and several matches both go to the pick list, which starts from the number
        // given.
        if (rs.RecordCount() != 1) {
            frmRegisteredOPD pick(parent);
            pick.setPatientRecord(number);
            pick.exec();
            if (!pick.Valid())
                return false;
            const QString chosen = pick.ResultCode();
            // The pick list hands back only a number, so the full row is fetched again with the
            // same query.
            rs = byNumber(chosen);
            if (rs.Eof())
                throw db::Error(QStringLiteral("The registration %1 was not found.").arg(chosen));
        }
        // If read throws, this assignment does not happen and the previous registration's values
        // stay.
        m_values = read(rs);
        return true;
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconWarning);
        return false;
    }
}

clsOutpatientSearch& SharedOutpatientSearch() {
    // A reference, so the instance made here is stored in the session state and later calls find
    // it.
    auto& shared = session::state().SharedOutpatientSearch;
    if (!shared)
        shared = std::make_shared<clsOutpatientSearch>();
    return *shared;
}
