#include "PatientOpeners.h"

#include "session/NotAvailable.h"

namespace patients {

void showPostReceivable(QWidget*) { session::notAvailableYet(); }

} // namespace patients
