#pragma once
#include <QString>
#include <QWidget>

#include <functional>

#include "session/UserRights.h"

namespace patients { struct RegistrationRequest; }

// What the patient search windows share: the main window's controls that they
// fill, and the windows they lead to that other parts of the program will provide.
namespace patients {

/// A control of the main window by its name; null when there is no main window
/// or no such control.
template <class T>
T* mainControl(const char* name) {
    QWidget* main = session::mainWindow();
    return main ? main->findChild<T*>(QLatin1String(name)) : nullptr;
}

/// Hands a request to the registration window (showRegistration); true when a
/// registration was saved.
bool openRegistration(const RegistrationRequest& request, QWidget* parent);
/// Replaces the registration window for the hand-overs (tests record the
/// requests); returns the one replaced. An empty function restores the window.
using RegistrationOpener = std::function<bool(const RegistrationRequest&, QWidget*)>;
RegistrationOpener setRegistrationOpener(RegistrationOpener opener);

/// The nurse's workspace on the current patient, not modal, on the tab given.
void showWorkspace(QWidget* parent, int tab);
/// The master data and consultations of CurrentHospNum (frmClinicalInfo), modal.
void showClinicalInfo(QWidget* parent);
/// The patient ledger (frmLedger), modal.
void showPatientLedger(QWidget* parent);

} // namespace patients
