#pragma once
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace reporting {

/// What the workstation's print system says of a printer, asked through its client
/// library away from the window's thread (see askPrintSystem): the answer of a print
/// system that does not answer within a few seconds is NotAnswering, and the nurse may
/// stop waiting sooner (GivenUp). Nothing of it ever blocks the windows.
struct PrinterState {
    enum Kind {
        Ready,          ///< takes jobs and prints them
        Stopped,        ///< takes jobs and holds them until it is started again
        NotAccepting,   ///< refuses jobs
        Gone,           ///< no printer of that name is set up
        NoDefault,      ///< no printer was named and none is the default
        NotAnswering,   ///< the print system took the question and did not answer in time
        Unreachable,    ///< the print system is not running, or its computer cannot be reached
        GivenUp,        ///< the nurse stopped waiting for the answer
    };
    Kind kind = NotAnswering;
    QString printer;    ///< the printer asked about (the default's name when it was asked for)
    QString reason;     ///< the printer's own words on its state, when it gives any
    int printers = 0;   ///< how many printers the print system has, when it answered

    /// Why a job cannot go to this printer, in words for the nurse, naming the printer:
    /// empty when it can (Ready, Stopped).
    QString refusal() const;
};

/// Asks the print system about `printer` (the default printer when empty): whether it
/// takes jobs now. Blocks for at most a second, then shows the wait as the program's
/// other waits are shown, with a way to stop it; returns within a few seconds.
PrinterState askPrintSystem(const QString& printer = {});

/// One job for the print system: a PDF file, its title and the job's options
/// (IPP names and values: "copies", "media", "sides").
struct PrintJob {
    QString printer;
    QString pdfFile;
    QString title;
    std::vector<std::pair<QByteArray, QByteArray>> options;
};

/// Hands the job to the print system and checks its answer. Empty when the print
/// system took the job; else why not, in words naming the printer. Shown and limited
/// in time as askPrintSystem is.
QString submitToPrintSystem(const PrintJob& job);

/// How long the print system is given to answer one question, in milliseconds.
int printSystemLimitMs();

} // namespace reporting
