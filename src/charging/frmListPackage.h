#pragma once
#include <QDialog>

#include <array>

#include "charging/PackagePicker.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class FlexGrid;
}

// The package picker: the build file's packages, the items of the one clicked
// with their selected or un-used state, and Accept, which writes the selected
// items into the caller's grid. The charge and receivable entry windows open it
// as "frmListPackage", the cash assessment as "frmOPDPackage".
class frmListPackage : public QDialog {
    Q_OBJECT
public:
    explicit frmListPackage(charging::PickerCaller caller, QWidget* parent = nullptr);

    /// The caller's grid that Accept writes into.
    ui::FlexGrid* SourceGrid{};
    /// Where the source grid keeps each value of a line.
    charging::ChargeColumns SourceColumns;
    /// The caller's package-code box: the clicked package's code, blanked by Exit.
    QLineEdit* PackageIDBox{};

    ui::FlexGrid* mshflexPackage{};
    ui::FlexGrid* mshflexPackageItems{};
    std::array<QLabel*, 3> lblInfo{};
    std::array<QPushButton*, 2> cmdOption{};   ///< 0 "Exit" (hidden for the entry windows), 1 "Accept "
    QPushButton* Close{};

    QString CurrentPackageCode;

    void Form_Load();
    void mshflexPackage_Click();
    void mshflexPackageItems_Click();
    void cmdOption_Click(int index);
    void Close_Click();
    void LoadPackageItems(const QString& code);

    /// Escape and the close box leave as the visible Exit does.
    void reject() override;

private:
    QList<charging::PickerItem> items() const;
    void setStateIcon(int row);
    void showGross();

    charging::PickerCaller m_caller;
    QString m_itemsListed;   ///< the package whose items the item list shows
    bool m_clicking = false;  ///< a left button is down on the package list: its release chooses
};
