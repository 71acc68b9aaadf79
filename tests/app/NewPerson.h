#pragma once
// The person the app tests register from the master file: new numbers drawn,
// a married woman of the demo unit's town.
#include <QDate>
#include <QString>

#include "patients/RegistrationRequest.h"

namespace apptest {

inline patients::RegistrationRequest newPersonFromMaster() {
    patients::RegistrationRequest r;
    r.mode = patients::RegistrationMode::FromMaster;
    r.hospNum = r.idNum = patients::kAutoNumber;
    r.hemoNum = patients::kAutoHemoNumber;
    r.patientType = QStringLiteral("O");
    r.lastName = QStringLiteral("MAGBANUA");
    r.firstName = QStringLiteral("ROSARIO");
    r.birthDate = QDate(1968, 7, 21);
    r.zipCode = r.nationalityID = r.religionID = QStringLiteral("01");
    r.civilStatus = patients::CivilStatus::Married;
    r.sex = patients::Sex::Female;
    r.status = QStringLiteral("NEW");
    r.editable = true;
    return r;
}

} // namespace apptest
