#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class FlexGrid;
}

// "Specimen Entry": the specimen to take for a laboratory exam being charged.
// The caller sets ItemID, runs LoadData and shows the window only when Morethan1;
// the choice comes back in the session's SpecimenValue.
class frmSpecimenEntry : public QDialog {
    Q_OBJECT
public:
    explicit frmSpecimenEntry(QWidget* parent = nullptr);

    QString ItemID;
    bool Morethan1() const { return m_moreThan1; }

    /// Empties SpecimenValue and lists the exam's specimens; one specimen is
    /// taken at once, none leaves the value empty.
    void LoadData();
    void Grid_Init();

    QLabel* lblHeading{};
    QLineEdit* txtSpecimen{};
    QPushButton* cmdSearch{};
    QPushButton* cmdEnter{};
    ui::FlexGrid* grdSpecimen{};

    void grdSpecimen_DblClick();
    void cmdEnter_Click();

private:
    void showList();
    bool m_moreThan1 = false;
};
