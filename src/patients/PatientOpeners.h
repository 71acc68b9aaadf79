#pragma once

class QWidget;

// The windows that the patient list's actions open, one function each; a window
// that is not part of the program yet says so instead.
namespace patients {

void showPostReceivable(QWidget* parent);   ///< frmPostReceivable, modal

} // namespace patients
