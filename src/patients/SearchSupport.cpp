#include "SearchSupport.h"

#include <QComboBox>
#include <QLineEdit>

#include "session/NotAvailable.h"

namespace patients {

bool applyKeyRule(QObject* box, int originalKey, int key) {
    if (key == originalKey)
        return false;
    if (key >= 32) {
        if (auto* line = qobject_cast<QLineEdit*>(box))
            line->insert(QString(QChar(char16_t(key))));
        else if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
            combo->lineEdit()->insert(QString(QChar(char16_t(key))));
    }
    return true;
}

void showWorkspace(QWidget*, int) { session::notAvailableYet(); }

void showClinicalInfo(QWidget*) { session::notAvailableYet(); }

void showPatientLedger(QWidget*) { session::notAvailableYet(); }

} // namespace patients
