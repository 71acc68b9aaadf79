/*
 * Asks where and how a report is to be printed: to one of the given printers or into a PDF file,
 * on which paper, which pages and how many copies. The printer box drives the rest: its item data
 * holds the printer's name, or an empty string for the PDF entry, and each change of it switches
 * the other controls on or off and refills the paper list. Nothing is printed here; choice() turns
 * the controls into a PrintChoice. Pressing Print runs accept(), which checks a file target
 * through that same choice() before the dialog closes.
 */
#include "PrintDialog.h"

#include "Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace reporting {

namespace {

// A paper the print system names ("iso_a4_210x297mm", "na_letter_8.5x11in") by its
// size; an invalid size for a name without one (a custom range).
QPageSize paperNamed(const QString& media)
{
    // The pattern is tied to the end of the name, so the size is read from the last part:
    // "na_legal_8.5x14in" gives 8.5, 14 and "in".
    static const QRegularExpression kSize(QStringLiteral("_(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)(in|mm)$"));
    const QRegularExpressionMatch m = kSize.match(media);
    if (!m.hasMatch() || media.startsWith(QLatin1String("custom_")))
        return {};
    // Given a bare size, QPageSize looks for a standard paper close to it, which is where the
    // readable name shown in the paper box comes from.
    return QPageSize(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                     m.captured(3) == QLatin1String("in") ? QPageSize::Inch : QPageSize::Millimeter);
}

// The caption of a row whose field is a row of controls: its Alt letter goes to the first.
QLabel* labelFor(const QString& caption, QWidget* buddy, QWidget* parent)
{
    // QFormLayout sets no buddy when the field is a layout, so without this the Alt letter in the
    // caption would focus nothing.
    auto* label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// Builds the controls first and connects the printer box last, so filling it does not call
// showPrinter() while later controls are still missing.
PrintDialog::PrintDialog(const PrinterList& printers, const QPageLayout& paper, int pageCount, const QString& title,
                         QWidget* parent)
    : QDialog(parent), m_printers(printers.printers), m_paper(paper)
{
    setObjectName(QStringLiteral("PrintDialog"));
    setWindowTitle(QStringLiteral("Print"));
    auto* form = new QFormLayout;

    m_printer = new QComboBox(this);
    m_printer->setObjectName(QStringLiteral("cboPrinter"));
    for (const PrinterChoice& p : m_printers) {
        const QString shown = p.description.isEmpty() || p.description == p.name
                                  ? p.name
                                  : QStringLiteral("%1 (%2)").arg(p.name, p.description);
        m_printer->addItem(shown, p.name);
    }
    m_printer->addItem(QStringLiteral("A PDF file"), QString());
    // The PDF entry's data is empty, so an empty default printer name would match it; the
    // isEmpty() test sends that case to the first entry instead. With no printers at all, entry 0
    // is the PDF file.
    const int byDefault = m_printer->findData(printers.state.printer);
    m_printer->setCurrentIndex(byDefault >= 0 && !printers.state.printer.isEmpty() ? byDefault : 0);
    form->addRow(QStringLiteral("&Printer:"), m_printer);

    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("txtFile"));
    CommonDialog where(this);
    where.FileName = CommonDialog::fileNameFor(title, QStringLiteral("pdf"));
    m_file->setText(QDir::toNativeSeparators(where.startPath()));
    // Kept for choice(), which puts a file name typed without a folder in here.
    m_folder = QFileInfo(where.startPath()).absolutePath();
    m_browse = new QPushButton(QStringLiteral("&Browse..."), this);
    m_browse->setObjectName(QStringLiteral("cmdBrowse"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);
    form->addRow(labelFor(QStringLiteral("&File:"), m_file, this), fileRow);

    m_paperBox = new QComboBox(this);
    m_paperBox->setObjectName(QStringLiteral("cboPaper"));
    form->addRow(QStringLiteral("P&aper:"), m_paperBox);

    m_all = new QRadioButton(QStringLiteral("A&ll %1 pages").arg(pageCount), this);
    m_all->setObjectName(QStringLiteral("optAll"));
    m_all->setChecked(true);
    m_range = new QRadioButton(QStringLiteral("Pages f&rom"), this);
    m_range->setObjectName(QStringLiteral("optPages"));
    m_from = new QSpinBox(this);
    m_from->setObjectName(QStringLiteral("txtFrom"));
    m_to = new QSpinBox(this);
    m_to->setObjectName(QStringLiteral("txtTo"));
    // The upper bound is at least 1, so a report of 0 pages still gives a valid range of 1 to 1.
    for (QSpinBox* box : {m_from, m_to})
        box->setRange(1, std::max(1, pageCount));
    m_to->setValue(m_to->maximum());
    auto* pagesRow = new QHBoxLayout;
    pagesRow->addWidget(m_all);
    pagesRow->addWidget(m_range);
    pagesRow->addWidget(m_from);
    pagesRow->addWidget(new QLabel(QStringLiteral("to"), this));
    pagesRow->addWidget(m_to);
    pagesRow->addStretch();
    form->addRow(QStringLiteral("Pages:"), pagesRow);
    // Changing either page number selects the range button. The connections come after m_to is set
    // to the last page, otherwise that setValue() would already switch the dialog from all pages
    // to a range.
    auto choosePages = [this] { m_range->setChecked(true); };
    connect(m_from, &QSpinBox::valueChanged, this, choosePages);
    connect(m_to, &QSpinBox::valueChanged, this, choosePages);

    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("txtCopies"));
    m_copies->setRange(1, 99);
    m_collate = new QCheckBox(QStringLiteral("C&ollate"), this);
    m_collate->setObjectName(QStringLiteral("chkCollate"));
    m_collate->setChecked(true);
    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(m_copies);
    copiesRow->addWidget(m_collate);
    copiesRow->addStretch();
    form->addRow(labelFor(QStringLiteral("&Copies:"), m_copies, this), copiesRow);

    m_twoSided = new QCheckBox(QStringLiteral("Print on &both sides of the paper"), this);
    m_twoSided->setObjectName(QStringLiteral("chkBothSides"));
    form->addRow(QString(), m_twoSided);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* print = buttons->addButton(QStringLiteral("Print"), QDialogButtonBox::AcceptRole);
    print->setObjectName(QStringLiteral("cmdPrint"));
    print->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // QDialog::accept is virtual, so this reaches the checks in PrintDialog::accept().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, &PrintDialog::browse);
    connect(m_printer, &QComboBox::currentIndexChanged, this, &PrintDialog::showPrinter);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // No signal has reached showPrinter() yet, so the first state of the controls and the paper
    // list are set by hand.
    showPrinter();
}

// A null chosen means the PDF entry: the file controls come on, the copy controls go off, and a
// fixed set of papers is offered.
void PrintDialog::showPrinter()
{
    const QString name = m_printer->currentData().toString();
    const PrinterChoice* chosen = nullptr;
    for (const PrinterChoice& p : m_printers)
        if (p.name == name)
            chosen = &p;
    m_file->setEnabled(!chosen);
    m_browse->setEnabled(!chosen);
    m_copies->setEnabled(chosen);
    m_collate->setEnabled(chosen);
    m_twoSided->setEnabled(chosen && chosen->twoSided);
    // A disabled box keeps its tick, and choice() reads the tick alone, so it is cleared here.
    // Going back to a printer that can print on both sides does not restore it.
    if (!m_twoSided->isEnabled())
        m_twoSided->setChecked(false);
    if (chosen)
        fillPaper(chosen->media);
    else
        fillPaper({QStringLiteral("na_letter_8.5x11in"), QStringLiteral("na_legal_8.5x14in"),
                   QStringLiteral("iso_a4_210x297mm")});
}

// The report's own paper first, then each other the printer takes.
void PrintDialog::fillPaper(const QStringList& media)
{
    // Read before clear() drops the items. On the first call the box is empty, this is an invalid
    // size, and the report's own paper stays selected as the first item.
    const QPageSize before = m_paperBox->currentData().value<QPageSize>();
    m_paperBox->clear();
    QList<QPageSize> offered{m_paper.pageSize()};
    for (const QString& name : media) {
        const QPageSize size = paperNamed(name);
        if (!size.isValid())
            continue;
        // Sizes are compared, not names, so a Letter report on a printer listing
        // "na_letter_8.5x11in" shows Letter once.
        bool known = false;
        for (const QPageSize& o : offered)
            known = known || o.isEquivalentTo(size);
        if (!known)
            offered << size;
    }
    for (const QPageSize& size : offered)
        m_paperBox->addItem(size.name(), QVariant::fromValue(size));
    // Keeps the user's paper across a change of printer; when the new list lacks it, the selection
    // stays on the report's own paper.
    for (int i = 0; i < m_paperBox->count(); ++i)
        if (before.isValid() && m_paperBox->itemData(i).value<QPageSize>().isEquivalentTo(before))
            m_paperBox->setCurrentIndex(i);
}

// Cancelling leaves both the name and any earlier agreement to replace as they were. The agreement
// is kept as an absolute path, so typing a different name afterwards makes accept() ask again.
void PrintDialog::browse()
{
    CommonDialog save(this, QStringLiteral("dlgPrintFile"));
    save.Filter = QStringLiteral("PDF document (*.pdf)|*.pdf");
    save.DialogTitle = QStringLiteral("Print to File");
    save.FileName = QDir::fromNativeSeparators(m_file->text().trimmed());
    if (!save.ShowSave())
        return;
    m_file->setText(QDir::toNativeSeparators(save.FileName));
    // The Save dialog has asked about replacing a file that is there: Print does not ask again.
    m_replaceAgreed = QFileInfo::exists(save.FileName) ? QFileInfo(save.FileName).absoluteFilePath() : QString();
}

// An empty printer name in the result means print to file. With all pages selected, from and to
// keep the defaults of PrintChoice.
PrintChoice PrintDialog::choice() const
{
    PrintChoice c;
    c.printer = m_printer->currentData().toString();
    if (c.printer.isEmpty()) {
        // A bare name goes where the dialog offered to write, never the program's own folder.
        c.file = QDir::fromNativeSeparators(m_file->text().trimmed());
        if (!c.file.isEmpty() && QFileInfo(c.file).isRelative())
            c.file = QDir(m_folder).filePath(c.file);
    }
    c.paper = QPageLayout(m_paperBox->currentData().value<QPageSize>(), m_paper.orientation(), QMarginsF());
    if (m_range->isChecked()) {
        // The two boxes do not limit each other, so the ends are put in order: from 7 to 3 becomes
        // pages 3 to 7.
        c.from = std::min(m_from->value(), m_to->value());
        c.to = std::max(m_from->value(), m_to->value());
    }
    // The copies box is disabled for a file but keeps its number, so that number is ignored here.
    c.copies = c.printer.isEmpty() ? 1 : m_copies->value();
    c.collate = m_collate->isChecked();
    c.twoSided = m_twoSided->isChecked();
    return c;
}

// Each early return skips QDialog::accept(), which keeps the dialog open with the focus on the
// file name. A path ending in a slash, such as "reports/", has an empty fileName() and is refused
// like an empty field.
void PrintDialog::accept()
{
    const PrintChoice c = choice();
    if (c.printer.isEmpty() && (c.file.isEmpty() || QFileInfo(c.file).fileName().isEmpty())) {
        ui::MsgBox(QStringLiteral("Name the file to print into."), ui::OkOnly | ui::IconWarning, windowTitle());
        m_file->setFocus();
        return;
    }
    // A file of that name, however the name came (typed, the dialog's own, browsed),
    // is replaced only when the nurse says so; No leaves the dialog open on the name.
    if (c.printer.isEmpty() && QFileInfo::exists(c.file) && QFileInfo(c.file).absoluteFilePath() != m_replaceAgreed
        && ui::MsgBox(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(c.file).fileName()),
                      ui::YesNo | ui::IconWarning | ui::SecondButtonDefault, windowTitle())
               != ui::AnswerYes) {
        m_file->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace reporting
