#include "PatientOpeners.h"

#include "patients/RegistrationRequest.h"
#include "session/NotAvailable.h"

namespace patients {

bool showRegistration(const RegistrationRequest&, QWidget*) {
    session::notAvailableYet();
    return false;
}

void showPostReceivable(QWidget*) { session::notAvailableYet(); }

void showDischargeMenu(QWidget*) { session::notAvailableYet(); }

} // namespace patients
