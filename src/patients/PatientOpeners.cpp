#include "PatientOpeners.h"

#include "session/NotAvailable.h"

namespace patients {

void showPostReceivable(QWidget*) { session::notAvailableYet(); }

void showDischargeMenu(QWidget*) { session::notAvailableYet(); }

} // namespace patients
