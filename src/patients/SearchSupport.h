#pragma once
#include <QString>
#include <QWidget>

#include "session/UserRights.h"

class QObject;

// What the patient search windows share: the key rules of their boxes, the main
// window's controls that they fill, and the windows they lead to that other
// parts of the program will provide.
namespace patients {

/// Applies a key rule's outcome to the box that received the key: a dropped key
/// (0) is swallowed, a changed key is typed in its place. True when the key was
/// handled here and the box must not see the original one.
bool applyKeyRule(QObject* box, int originalKey, int key);

/// A control of the main window by its name; null when there is no main window
/// or no such control.
template <class T>
T* mainControl(const char* name) {
    QWidget* main = session::mainWindow();
    return main ? main->findChild<T*>(QLatin1String(name)) : nullptr;
}

/// The nurse's workspace on the current patient, not modal, on the tab given.
void showWorkspace(QWidget* parent, int tab);
/// The master data and consultations of CurrentHospNum (frmClinicalInfo), modal.
void showClinicalInfo(QWidget* parent);
/// The patient ledger (frmLedger), modal.
void showPatientLedger(QWidget* parent);

} // namespace patients
