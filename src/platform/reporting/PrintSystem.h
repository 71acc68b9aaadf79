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
        NotAuthorised,  ///< the print system answered that this user may not do it
        Refused,        ///< the print system answered with another refusal (its words in reason)
    };
    Kind kind = NotAnswering;
    QString printer;    ///< the printer asked about (the default's name when it was asked for)
    QString reason;     ///< the printer's or the print system's own words, when it gives any
    int printers = 0;   ///< how many printers the print system has, when it answered

    /// Why a job cannot go to this printer, in words for the nurse, naming the printer:
    /// empty when it can (Ready, Stopped).
    QString refusal() const;
};

/// Asks the print system about `printer` (the default printer when empty): whether it
/// takes jobs now. Blocks for at most a second, then shows the wait as the program's
/// other waits are shown, with a way to stop it; returns within a few seconds.
PrinterState askPrintSystem(const QString& printer = {});

/// A printer the print system offers, as the print dialog shows it.
struct PrinterChoice {
    QString name;
    QString description;    ///< its description, where it was given one
    QStringList media;      ///< the paper it takes (IPP names: "iso_a4_210x297mm", "na_letter_8.5x11in")
    bool twoSided = false;  ///< it prints on both sides of the paper
};

/// The printers of the print system and its default: asked as askPrintSystem asks,
/// never on the window's thread without a limit. `state` says why not when they
/// could not be had (its refusal() is then not empty); its printer is the default's
/// name, empty when there is none.
struct PrinterList {
    PrinterState state;
    std::vector<PrinterChoice> printers;
};
PrinterList askPrinters();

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
