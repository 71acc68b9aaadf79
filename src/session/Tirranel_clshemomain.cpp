/*
 * Carries the dialysis session's values and answers questions about the unit's packages from the
 * database. The queries go through connection(), which prefers the connection handed in and
 * otherwise uses the base class's. HemoSessionObject gives callers the one instance kept in the
 * session state.
 */
#include "Tirranel_clshemomain.h"

#include "platform/db/Connection.h"
#include "session/Session.h"

#include <memory>

namespace {

// A package has a row for each item; the one with the lowest PackageItemID supplies the name.
constexpr auto kPackageName =
    "select PackageName from Hemodialysis..tbHemoPackage where PackageCode = ? order by PackageItemID limit 1";
constexpr auto kPackageCodes = "select distinct PackageCode from Hemodialysis..tbHemoPackage order by PackageCode";
constexpr auto kIsPackage = "select count(*) from Hemodialysis..tbHemoPackage where PackageCode = ?";

} // namespace

namespace Tirranel {

// Leaves the cash patient's particulars alone; ClearCashPatient empties those.
void clshemomain::ClearSession() {
    setStrGlobalIdnum({});
    setStrGlobalHospnum({});
    setStrGlobalPatientType({});
    setStrRequestNumber({});
    setDialysis(false);
}

QString clshemomain::PackageName(const QString& code) {
    const QVariant name = connection().scalar(kPackageName, {code});
    return name.isNull() ? QString() : name.toString();
}

QStringList clshemomain::PackageCodes() {
    const db::Recordset rs = connection().query(kPackageCodes);
    QStringList codes;
    for (int row = 0; row < rs.RecordCount(); ++row) codes << rs.value(row, 0).toString();
    return codes;
}

bool clshemomain::IsPackageCode(const QString& dept, int) {
    // A blank department is answered without a query.
    if (dept.isEmpty()) return false;
    return connection().scalar(kIsPackage, {dept}).toInt() > 0;
}

db::Connection& clshemomain::connection() {
    return m_connection ? *m_connection : clsGlobal::connection();
}

} // namespace Tirranel

namespace session {

Tirranel::clshemomain& HemoSessionObject() {
    // Held by reference, so the new component is stored in the state and later calls return the
    // same one.
    auto& component = state().HemoSessionObject;
    if (!component) component = std::make_shared<Tirranel::clshemomain>();
    return *component;
}

} // namespace session
