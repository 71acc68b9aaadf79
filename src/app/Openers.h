#pragma once
#include <QString>

class frmMain;

// The working windows that the main window opens, one function each: the one
// place where each window is filled and shown.
namespace app {

void showSearchPatient(frmMain& main);                  ///< frmSearchPatient, not modal
void closeSearchPatient(frmMain& main);                 ///< unloads frmSearchPatient when it is open
/// frmCharge, modal, with the patient's name and numbers; an outpatient's room is "OPD".
void showCharge(frmMain& main, const QString& patientName, const QString& hospNum, const QString& idNum,
                bool outpatient);
void showAssessmentEntry(frmMain& main);                ///< frmAssessmentEntry, modal
void showFinal(frmMain& main, bool modal);              ///< the nurse's workspace frmFinal
void showCSREntry(frmMain& main);                       ///< frmCSREntry, modal
void showPHEntry(frmMain& main);                        ///< frmPHEntry, modal
void showCSRRequest(frmMain& main);                     ///< frmCSRRequest, modal, for the panel's patient
void showLedger(frmMain& main, bool modal);             ///< frmLedger
/// frmReceivableEntry, one instance, a child of the main window placed by its own opening.
void showReceivableEntry(frmMain& main);
/// frmHemoResultEntry, modal; for an inquiry without its entry part.
void showHemoResultEntry(frmMain& main, bool inquiry);
/// frmReportRange with its ReportType and, when not null, its WhatReport.
void showReportRange(frmMain& main, int reportType, const QString& whatReport, bool modal);
void showAssessStatus(frmMain& main);                   ///< frmAssessStatus, modal
void showPendingList(frmMain& main);                    ///< frmPendingList, modal
/// frmCancelList, modal; a chosen request opens frmCancellation beside the main window.
void OpenCancelList(frmMain& main);
void showChargeSlipVerification(frmMain& main);         ///< frmChargeSlipVerification, modal
void showBuildMachine(frmMain& main);                   ///< frmBuildMachine, modal

/// What the discharge notice list hands back once it has closed.
struct DischargeNoticeChoice {
    bool Valid = false;
    QString IdNum;
};
DischargeNoticeChoice showDischargeNotice(frmMain& main);   ///< frmDischargeNotice, modal
void showClearPatient(frmMain& main, const QString& idNum); ///< frmClearPatient, modal

void showPreviousPatient(frmMain& main);                ///< frmPreviousPatient, modal
void showSystemUpdates(frmMain& main);                  ///< frmSystemUpdates, modal
/// The PhilHealth CF4 entry of the current user's classes, not modal.
void showCF4Entry(frmMain& main, const QString& idNum, const QString& stationID, const QString& title);

} // namespace app
