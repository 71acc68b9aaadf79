#pragma once
#include <QDialog>
#include <QPointer>

class QGroupBox;
class QLabel;
class QLineEdit;
class frmReportRange;
namespace ui {
class ListView;
}

/// The procedure picker of the report range window: a department (revenue
/// mode) or one of the chosen department's procedures (procedure mode), written
/// back into the range window's filter boxes.
class frmProcedures : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Revenue, Procedure };

    /// Shows the shared picker (not modal) in the mode of this opening and
    /// loads its list from the current search text.
    static frmProcedures* open(frmReportRange& range, Mode mode);
    static frmProcedures* current();   ///< the open picker, else null

    frmProcedures(frmReportRange& range, Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }

    QGroupBox* Frame1{};
    QLabel* Label1{};
    QLineEdit* txtSearch{};
    QGroupBox* Frame2{};
    ui::ListView* ListView1{};   ///< departments
    ui::ListView* ListView2{};   ///< procedures

private:
    void Form_Load();
    void LoadRevenueList();
    void LoadProcedureList();
    void reload();
    void ListView1_DblClick();
    void ListView2_DblClick();

    QPointer<frmReportRange> m_range;
    Mode m_mode;
    static QPointer<frmProcedures> s_instance;
};
