#include "ReportHelpers.h"

#include "frmReport.h"
#include "frmReportviewer.h"

#include "platform/components/clsCurrentUser.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/text/Dates.h"
#include "platform/text/Val.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "session/UserRights.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QTextEdit>

namespace {

// The window a report window opens over: the modal window in use (a window beside
// it could be neither scrolled nor closed until it closes), else the active one,
// else the main window.
QWidget* reportOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return session::mainWindow();
}

// A report window outlives the modal window it opened over: when that closes, the
// window passes to the one in use then and stays open and usable.
void followOwner(QWidget* window, QWidget* owner)
{
    auto* dialog = qobject_cast<QDialog*>(owner);
    if (!dialog || dialog == session::mainWindow())
        return;
    QObject::connect(dialog, &QDialog::finished, window, ui::guarded([window, dialog] {
        QWidget* next = QApplication::activeModalWidget();
        if (!next || next == dialog)
            next = session::mainWindow();
        const bool maximised = window->isMaximized();
        window->setParent(next, window->windowFlags());
        if (maximised)
            window->showMaximized();
        else
            window->show();
        followOwner(window, next);
    }));
}

// What sets the openers apart.
struct OpenerRules {
    QString repointTo;        ///< empty: locations stay as they are
    QString logOnDatabase;    ///< null: the current user's database
    QString title;            ///< null: the title is not set
    bool convertDates = true;
};

// Null made empty, where a null text would mean "not given".
QString emptyIfNull(const QString& text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// The caller's text ("mm/dd/yyyy" or "mm/dd/yyyy hh:mm:ss") as a date for a date
// field or a date-time for a date-time field. A text that is no date goes on
// unchanged, and the field refuses it.
QVariant toDateValue(const QVariant& value, int valueType)
{
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return value;
    const QDateTime dt = text::parseDateTime(value.toString().trimmed());
    if (!dt.isValid() || value.toString().trimmed().isEmpty())
        return value;
    return valueType == reporting::DateField ? QVariant(dt.date()) : QVariant(dt);
}

QString repointed(const QString& location, const QString& database)
{
    const int dot = int(location.indexOf(QLatin1Char('.')));
    return database + (dot < 0 ? QStringLiteral(".") + location : location.mid(dot));
}

struct LogOnValues {
    QString server, database, user;
};

// Read afresh for every table. There is no password: the report reads through
// the session's connection.
LogOnValues currentUserLogOn(const QString& database)
{
    const auto* user = session::state().CurrentUser.get();
    LogOnValues v;
    v.server = user ? user->ServerName() : QString();
    v.database = database.isNull() ? (user ? user->Database() : QString()) : database;
    v.user = user ? user->UserId() : QString();
    return v;
}

// Steps 3 and 4 of every opener: tables, then parameter values by position.
void prepare(reporting::Report& report, const QVariantList& values, const OpenerRules& rules)
{
    for (reporting::DatabaseTable* table : report.DatabaseTables()) {
        if (!rules.repointTo.isEmpty())
            table->SetLocation(repointed(table->Location(), rules.repointTo));
        const LogOnValues logOn = currentUserLogOn(rules.logOnDatabase);
        table->SetLogOnInfo(logOn.server, logOn.database, logOn.user);
    }
    const int highest = int(values.size()) - 1;
    if (highest < 0)
        return;
    int counter = 0;
    for (reporting::ParameterField* field : report.ParameterFields()) {
        if (counter > highest)
            break;
        QVariant value = values.at(counter);
        if (rules.convertDates
            && (field->ValueType() == reporting::DateField || field->ValueType() == reporting::DateTimeField))
            value = toDateValue(value, field->ValueType());
        field->AddCurrentValue(value);
        ++counter;
    }
}

bool failed(const db::Error& e)
{
    session::state().CurrentReport.reset();
    ui::MsgBox(e.message(), ui::IconCritical);
    return false;
}

bool openInto(const QString& path, const QVariantList& values, const OpenerRules& rules)
{
    auto& s = session::state();
    s.CurrentReport.reset();
    try {
        reporting::Application application(s.HemoConnection);
        auto report = application.OpenReport(path, 1);
        if (!rules.title.isNull())
            report->SetReportTitle(rules.title);
        s.CurrentReport = report;
        prepare(*report, values, rules);
        return true;
    } catch (const db::Error& e) {
        return failed(e);
    }
}

} // namespace

namespace {
QString& programFolderSetting()
{
    static QString folder;
    return folder;
}
} // namespace

QString ProgramFolder()
{
    const QString& set = programFolderSetting();
    return set.isEmpty() ? QCoreApplication::applicationDirPath() : set;
}

void SetProgramFolder(const QString& folder)
{
    programFolderSetting() = folder;
}

QString ReportFilePath(const QString& fileName)
{
    return ProgramFolder() + QStringLiteral("/Reports/") + fileName;
}

bool OpenReport(const QString& path, const QVariantList& values)
{
    return openInto(path, values, {});
}

bool OpenReportHemodialysis(const QString& path, const QVariantList& values)
{
    OpenerRules rules;
    rules.repointTo = QStringLiteral("hemodialysis");
    return openInto(path, values, rules);
}

bool OpenReportTitled(const QString& path, const QString& databaseName, const QVariantList& values)
{
    OpenerRules rules;
    rules.logOnDatabase = emptyIfNull(databaseName);
    rules.title = emptyIfNull(session::state().HospitalName);
    return openInto(path, values, rules);
}

bool OpenReportBilling(const QString& path, const QVariantList& values)
{
    OpenerRules rules;
    rules.logOnDatabase = QStringLiteral("Billing");
    rules.convertDates = false;
    return openInto(path, values, rules);
}

bool OpenReportReportsDB(const QString& path, const QVariantList& values)
{
    OpenerRules rules;
    rules.repointTo = QStringLiteral("Reports");
    rules.logOnDatabase = QStringLiteral("Reports");
    rules.title = emptyIfNull(session::state().CurrentHospNum);
    rules.convertDates = false;
    return openInto(path, values, rules);
}

bool OpenReportBillingSA(const QString& subreportName, const QVariantList& values)
{
    OpenerRules rules;
    rules.repointTo = QStringLiteral("billing");
    rules.logOnDatabase = QStringLiteral("billing");
    rules.convertDates = false;
    auto& s = session::state();
    try {
        if (!s.CurrentReport)
            throw reporting::ReportError(
                QStringLiteral("The subreport \"%1\" cannot be opened: no report is open.").arg(subreportName));
        prepare(*s.CurrentReport->OpenSubreport(subreportName), values, rules);
        return true;
    } catch (const db::Error& e) {
        return failed(e);
    }
}

void LogOnReportTable(reporting::DatabaseTable& table, const QString& databaseName)
{
    table.SetLocation(repointed(table.Location(), databaseName));
    const LogOnValues logOn = currentUserLogOn(emptyIfNull(databaseName));
    table.SetLogOnInfo(logOn.server, logOn.database, logOn.user);
}

void ShowReportViewer(bool showGroupTree, const QString& caption, bool directPrint, const QString& unreadableWords)
{
    auto& s = session::state();
    if (!s.CurrentReport)
        return;   // the opener has told the user why
    {
        frmReportviewer viewer(reportOwner());
        viewer.setShowGroupTree(showGroupTree);
        // A window without a caption would be titled with the program's file name:
        // it names its report instead.
        viewer.setWindowTitle(caption.isEmpty() ? s.CurrentReport->ReportTitle() : caption);
        viewer.setDirectPrint(directPrint);
        viewer.setUnreadableWords(unreadableWords);
        viewer.exec();
    }
    s.CurrentReport.reset();
}

void ShowInReportWindow(const QString& caption, bool enableGroupTree, bool displayGroupTree)
{
    auto& s = session::state();
    if (!s.CurrentReport)
        return;
    QWidget* owner = reportOwner();
    auto* window = new frmReport(owner);
    followOwner(window, owner);
    window->setWindowTitle(caption);
    window->crvReport->setReportSource(s.CurrentReport);
    window->crvReport->setEnableGroupTree(enableGroupTree);
    window->crvReport->setDisplayGroupTree(displayGroupTree);
    try {
        window->crvReport->ViewReport();
    } catch (...) {
        delete window;
        s.CurrentReport.reset();
        throw;
    }
    window->show();
    s.CurrentReport.reset();
}

double ToDouble(const QString& text)
{
    return text::toNumber(text).value_or(0.0);
}

bool FileExists(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return !p.isEmpty() && QFileInfo(p).isFile();
}

QString NullToSpace(QVariant& value)
{
    const QString text = value.isNull() ? QStringLiteral(" ") : value.toString();
    value = text;
    return text;
}

void AddClinicalText(QTextEdit* box, const QString& text, int fontSize, const QString& fontName, long colour,
                     bool bold, bool before)
{
    if (!box)
        return;
    QTextCharFormat format;
    format.setFontFamilies({fontName});
    // The system keeps colours as numbers with red in the low byte.
    format.setForeground(QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
    format.setFontPointSize(fontSize);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    QTextCursor cursor = box->textCursor();
    QString selected = cursor.selectedText();
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QString added = text;
    added.remove(QLatin1Char('\r'));
    cursor.insertText(before ? added + selected : selected + added, format);
    box->setTextCursor(cursor);
}

void AddClinicalText(const QString& text, int fontSize, const QString& fontName, long colour, bool bold, bool before)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != QLatin1String("frmFinal"))
            continue;
        if (auto* box = w->findChild<QTextEdit*>(QStringLiteral("rtbClinical"))) {
            AddClinicalText(box, text, fontSize, fontName, colour, bold, before);
            return;
        }
    }
}

QString PadLeft(const QString& text, int width, int mode)
{
    if (mode != 1)
        return {};
    // Blanks only, as the system trims; other white space stays.
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    const QString trimmed = text.mid(first, last - first);
    if (trimmed.size() >= width)
        return text;
    return trimmed + QString(width - trimmed.size(), QLatin1Char(' '));
}
