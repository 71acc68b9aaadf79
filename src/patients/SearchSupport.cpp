/*
 * Leads the patient search windows on to registration, workspace, clinical data and ledger. A
 * registration request goes to the opener kept in one function-local static when one is set, and
 * otherwise to showRegistration.
 */
#include "SearchSupport.h"

#include <QTabWidget>

#include <utility>

#include "RegistrationRequest.h"
#include "frmClinicalInfo.h"
#include "ledger/frmLedger.h"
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

// Handing the returned opener back in later restores the earlier state, even an empty one.
RegistrationOpener setRegistrationOpener(RegistrationOpener opener) {
    return std::exchange(registrationOpener(), std::move(opener));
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
