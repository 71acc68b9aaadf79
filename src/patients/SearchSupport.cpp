#include "SearchSupport.h"

#include <QComboBox>
#include <QLineEdit>

#include <utility>

#include "RegistrationRequest.h"
#include "frmClinicalInfo.h"
#include "ledger/frmLedger.h"
#include "platform/text/TextHelpers.h"
#include "platform/ui/BoxKeys.h"
#include "workspace/frmFinal.h"

namespace patients {

namespace {
RegistrationOpener& registrationOpener() {
    static RegistrationOpener opener;
    return opener;
}
} // namespace

bool openRegistration(const RegistrationRequest& request, QWidget* parent) {
    const RegistrationOpener& opener = registrationOpener();
    return opener ? opener(request, parent) : showRegistration(request, parent);
}

RegistrationOpener setRegistrationOpener(RegistrationOpener opener) {
    return std::exchange(registrationOpener(), std::move(opener));
}

bool applyKeyRule(QObject* box, int originalKey, int key, const QString& takes) {
    if (key == originalKey)
        return false;
    if (key == 0 && originalKey >= 32) {
        if (auto* w = qobject_cast<QWidget*>(box))
            ui::refuseTypedKey(w, QChar(char16_t(originalKey)), takes);
    } else if (key >= 32) {
        if (auto* line = qobject_cast<QLineEdit*>(box))
            line->insert(QString(text::keyChar(key)));
        else if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
            combo->lineEdit()->insert(QString(text::keyChar(key)));
    }
    return true;
}

void showWorkspace(QWidget*, int tab) {
    frmFinal& workspace = frmFinal::instance();
    workspace.openForCurrentPatient(false);
    workspace.tabSSTab1->setCurrentIndex(tab);
}

void showClinicalInfo(QWidget* parent) {
    frmClinicalInfo info(parent);
    info.exec();
}

void showPatientLedger(QWidget* parent) { ledger::showLedger(parent, true); }

} // namespace patients
