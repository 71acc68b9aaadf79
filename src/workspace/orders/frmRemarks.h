#pragma once
#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;
namespace ui { class FlexGrid; }

/// "Remarks Entry": the stat flag, remarks, reason and, for a laboratory
/// examination, the specimen of the one examination being ordered. "Enter" leaves
/// them in the session (ExamStatFlag, ExamRemarks, ExamReason, SelectedSpecimen)
/// and closes; it is the one way out, which the window system's close takes too.
class frmRemarks : public QDialog {
    Q_OBJECT
public:
    explicit frmRemarks(QWidget* parent = nullptr);

    /// The laboratory examination whose specimens "..." lists.
    QString ExamID;
    /// The department of the examination (stored; nothing depends on it).
    QString DeptID;

    QLabel* lblExam{};
    std::array<QRadioButton*, 2> Option1{};   ///< "Routine", "Stat"
    std::array<QLabel*, 2> lblSpecimen{};
    QPushButton* cmdSpecimen{};
    std::array<QLabel*, 3> lblRemarks{};
    QPlainTextEdit* txtRemarks{};
    QPlainTextEdit* txtReason{};
    QPushButton* Command1{};
    QWidget* picSpecimen{};
    QLabel* lblHeading{};
    ui::FlexGrid* mshflexSpecimen{};

    /// Shows the dialog modally for one examination; the specimen controls are
    /// disabled for an examination that has none.
    static void ask(QWidget* parent, const QString& examID, const QString& deptID, bool specimen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void reject() override {}

private:
    void Form_Load();
    void Option1_Click(int index);
    void cmdSpecimen_Click();
    void mshflexSpecimen_Click();
    void Command1_Click();
    void resetSpecimenGrid();
    void limitText(QPlainTextEdit* box);

    int m_remarksLimit = 100;
};
