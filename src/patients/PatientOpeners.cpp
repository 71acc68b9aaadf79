#include "PatientOpeners.h"

#include "charging/frmPostReceivable.h"
#include "session/NotAvailable.h"

namespace patients {

void showPostReceivable(QWidget* parent) {
    frmPostReceivable w(parent);
    w.exec();
}

} // namespace patients
