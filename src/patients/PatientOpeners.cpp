/*
 * Shows the receivable posting window modally and returns once it closes.
 */
#include "PatientOpeners.h"

#include "charging/frmPostReceivable.h"

namespace patients {

void showPostReceivable(QWidget* parent) {
    frmPostReceivable w(parent);
    w.exec();
}

} // namespace patients
