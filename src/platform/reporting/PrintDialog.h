#pragma once
#include "PrintSystem.h"

#include <QDialog>
#include <QPageLayout>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace reporting {

/// What the nurse chose in the print dialog.
struct PrintChoice {
    QString printer;        ///< empty: into `file`
    QString file;
    QPageLayout paper;      ///< the paper and orientation, no margins
    int from = 1;           ///< the pages, from 1
    int to = 0;             ///< 0: to the last
    int copies = 1;
    bool collate = true;
    bool twoSided = false;
};

/// The print dialog: the printers the print system offered when it was asked (on a
/// worker, with a limit: askPrinters), the paper, the pages, the copies, both sides,
/// or a PDF file. It asks the print system nothing itself, so that a print system
/// that stops answering while it is open never holds the window's thread.
class PrintDialog : public QDialog {
    Q_OBJECT
public:
    PrintDialog(const PrinterList& printers, const QPageLayout& paper, int pageCount, const QString& title,
                QWidget* parent);

    PrintChoice choice() const;

    void accept() override;

private:
    void showPrinter();
    void fillPaper(const QStringList& media);
    void browse();

    std::vector<PrinterChoice> m_printers;
    QPageLayout m_paper;
    QString m_folder;   ///< where a file named without a folder goes
    QString m_replaceAgreed;   ///< the file the Save dialog was told to replace
    QComboBox* m_printer;
    QComboBox* m_paperBox;
    QLineEdit* m_file;
    QPushButton* m_browse;
    QRadioButton* m_all;
    QRadioButton* m_range;
    QSpinBox* m_from;
    QSpinBox* m_to;
    QSpinBox* m_copies;
    QCheckBox* m_collate;
    QCheckBox* m_twoSided;
};

} // namespace reporting
