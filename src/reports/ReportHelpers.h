#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>

class QTextEdit;

namespace reporting {
class DatabaseTable;
}

// How every window prints: build the report file's path, list the parameter
// values in the order the report file declares its parameter fields, open the
// report into the session's CurrentReport with one of the openers, then show it
// with ShowReportViewer.
//
// An opener that fails (no such report file, a value that does not fit its
// parameter field, a subreport the report lacks) says so in a message box,
// leaves CurrentReport empty and returns false; ShowReportViewer then shows
// nothing. The asking window stays as it was.

/// The folder of the program's files: the executable's folder unless another is set.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

/// The one way to find a report file: "<program folder>/Reports/<file name>",
/// the name as the callers write it (matched without regard to case when opened).
QString ReportFilePath(const QString& fileName);

/// Opens the report file into CurrentReport; tables keep their locations and log
/// on to the current user's database; dates are converted for date fields.
bool OpenReport(const QString& path, const QVariantList& values);
/// Like OpenReport, with every table re-pointed to the "hemodialysis" database.
bool OpenReportHemodialysis(const QString& path, const QVariantList& values);
/// Like OpenReport, with the tables logged on to the database given and the
/// report titled with the hospital's name.
bool OpenReportTitled(const QString& path, const QString& databaseName, const QVariantList& values);
/// Tables logged on to "Billing"; values handed over unchanged.
bool OpenReportBilling(const QString& path, const QVariantList& values);
/// Tables re-pointed to and logged on to "Reports", the report titled with the
/// current hospital number; values handed over unchanged.
bool OpenReportReportsDB(const QString& path, const QVariantList& values);
/// Works on the named subreport of CurrentReport (which stays the open report):
/// tables re-pointed to and logged on to "billing"; values unchanged.
bool OpenReportBillingSA(const QString& subreportName, const QVariantList& values);

/// Re-points one table of an open report to the database given and logs it on there.
void LogOnReportTable(reporting::DatabaseTable& table, const QString& databaseName);

/// Shows CurrentReport in a new report viewer, modally, with the group tree or
/// not, under the caption given (the report's own title when the caption is
/// empty), sent to the printer first when directPrint. A report that cannot be
/// read is told in `unreadableWords` when given (the paper of a save just stored),
/// else in the read's own words.
/// Returns when the user closes it; CurrentReport is empty afterwards.
void ShowReportViewer(bool showGroupTree, const QString& caption, bool directPrint,
                      const QString& unreadableWords = {});

/// Shows CurrentReport in a new older report window (frmReport) without waiting,
/// under the caption, its group tree enabled or not (and shown when displayGroupTree),
/// then releases CurrentReport; the window keeps its own hold. ViewReport's
/// reporting::ReportError reaches the caller.
void ShowInReportWindow(const QString& caption, bool enableGroupTree, bool displayGroupTree = false);

/// The text's number when it is numeric ("1,250.50" included), else 0.
double ToDouble(const QString& text);
/// Whether a file exists at the path.
bool FileExists(const QString& path);
/// Null becomes " " (one blank), anything else its text; the value passed is
/// replaced by that text as well.
QString NullToSpace(QVariant& value);
/// Appends (or, with before, prepends) text in the given font, size, colour (a
/// BGR number as the system keeps colours) and weight at the selection of the
/// clinical summary box rtbClinical of the open nurse's workspace (frmFinal).
void AddClinicalText(const QString& text, int fontSize, const QString& fontName, long colour, bool bold, bool before);
/// The same on a given box.
void AddClinicalText(QTextEdit* box, const QString& text, int fontSize, const QString& fontName, long colour,
                     bool bold, bool before);
/// Mode 1: the trimmed text followed by blanks up to the width, or the text
/// unchanged when it is not shorter than the width. Any other mode: "".
QString PadLeft(const QString& text, int width, int mode);
