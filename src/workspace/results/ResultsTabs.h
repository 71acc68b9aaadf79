#pragma once
#include <QHash>
#include <QString>
#include <QTabWidget>

#include <functional>
#include <map>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QTextEdit;
class frmFinal;
namespace ui { class FlexGrid; }
namespace db { class Recordset; }
namespace hospitaldb { struct Read; }

namespace workspace {

class clsLaboratoryTabularFormat;

/// The workspace's results tabs (tabSSTab2): radiology (x-ray, ultrasound, CT),
/// laboratory, heart station, rehabilitation, nuclear medicine and pulmonary results
/// of the patient in the workspace's header. Each tab reads its list once per
/// load-once flag; its Refresh reads it again.
class ResultsTabs : public QTabWidget {
    Q_OBJECT
public:
    enum Tab { XRay = 0, Ultrasound, CT, Laboratory, Heart, Rehabilitation, Nuclear, Pulmonary };

    /// exit runs the workspace's exit procedure (it asks first).
    ResultsTabs(frmFinal& workspace, std::function<void()> exit, QWidget* parent);
    ~ResultsTabs() override;

    /// Sets every load-once flag: the session's six and the workspace's CT and rehabilitation ones.
    void setAllFlags();
    /// The tab switch: a radiology tab sets the results department code; a tab whose
    /// flag is set reads its list and clears the flag.
    void tabSSTab2_Click(int tab);
    /// The workspace's results tab shown: the x-ray list is read when its flag is set.
    void resultsTabShown();

    void LoadXrayResults();
    /// The x-ray list's read, for an opening that reads it with its others, and
    /// the list from what it gave.
    hospitaldb::Read xrayRead() const;
    void LoadXrayResults(const db::Recordset& results);
    void LoadUltrasoundResults();
    void LoadCTResults();
    void LoadLaboratoryResults();
    void Get_HeartResults();
    void Get_PTResults();
    void Get_NuclearResults();
    void Get_PulmoResults();

    // Radiology
    ui::FlexGrid *mshflexXray{}, *mshflexUltra{}, *mshflexCT{};
    QTextEdit *txtXrayInterp{}, *txtUltraInterp{}, *txtCTInterp{};
    std::map<int, QLabel*> lblXrayInfo;
    std::map<int, QPushButton*> cmdResultX, cmdResultU, cmdCTexit;
    // Laboratory
    ui::FlexGrid *mshflexLab{}, *mshflexLabTabular{};
    QPushButton *cmdLabView{}, *cmdTabular{}, *cmdPrintTab{};
    std::map<int, QPushButton*> cmdExitResultL;
    QString SelectedLabReference;
    // Heart station
    ui::FlexGrid* mshflexHeart{};
    QGroupBox* fraHeart{};
    std::map<int, QLabel*> lblHEart;
    std::map<int, QPushButton*> cmdExitResultE;
    // Rehabilitation, nuclear medicine, pulmonary
    ui::FlexGrid *mshflexPT{}, *mshflexNuclear{}, *mshflexPulmo{};
    std::map<int, QTextEdit*> txtPT;
    std::map<int, QGroupBox*> fraPT;
    std::map<int, QLabel*> lblNuclearInfo, lblPulmoInfo;
    QTextEdit *txtNucInterp{}, *txtPulmoInterpretation{};
    std::map<int, QPushButton*> cmdNuclear, cmdPulmo;

private:
    struct Radiology;
    void buildRadiology(int tab, const char* caption);
    void buildLaboratory();
    void buildHeart();
    void buildRehabilitation();
    void buildClinical(bool nuclear);
    void loadRadiology(int tab);
    void loadRadiology(int tab, const db::Recordset& results);
    void radiologyClick(int tab);
    void PrintRadiologyResult(int tab);
    void mshflexLab_Click();
    void cmdLabView_Click();
    void cmdTabular_Click();
    void cmdPrintTab_Click();
    void mshflexLabTabular_Click();
    void mshflexHeart_Click();
    void PrintHeartStationResult();
    void mshflexPT_Click();
    void clinicalClick(bool nuclear);
    void loadClinical(bool nuclear);
    /// The row the user picked in a list: a data row holding a record, or -1.
    static int selectedRow(const ui::FlexGrid& grid);

    frmFinal& m_workspace;
    std::function<void()> m_exit;
    bool m_ctFlag = true, m_ptFlag = true;
    std::unique_ptr<Radiology> m_radiology[3];
    QHash<QString, QString> m_interpretations;   ///< each listed result's stored text, by resultRowKey
};

/// Fills a list grid with one row per record under the heading row: column i takes
/// the field fields[i] as text (Null as empty text; an empty name leaves the column
/// empty). No record leaves one empty row. Returns the number of records.
/// The field "INTERPRETATION" is shown as plain text; its stored (rich) text goes
/// into interpretations, when given, under the row's resultRowKey.
int fillResultList(ui::FlexGrid& grid, const db::Recordset& rs, const QStringList& fields,
                   QHash<QString, QString>* interpretations = nullptr);
/// A listed result's key: the list and the row's number, exam and dates, which a sort keeps together.
QString resultRowKey(const ui::FlexGrid& grid, int row);

} // namespace workspace
