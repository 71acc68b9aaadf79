#pragma once
#include <QStringList>

#include <functional>

#include "charging/ChargeLine.h"
#include "platform/ui/EntryGrid.h"

class QLineEdit;

namespace charging {

/// The charge entry grid of the post-charge and receivable windows: twelve
/// columns (row number, Dept.Code, Item Code, description, Dosage, Quantity,
/// Unit Price, Amount, Stat, Location, and the hidden package code and package
/// price), the line entry that Enter runs in each column, and the grand total.
class ChargeEntryGrid : public ui::EntryGrid {
    Q_OBJECT
public:
    /// The patient the lines are priced for, as the window holds it.
    struct Patient {
        std::function<QString()> idNum;          ///< the window's admission or visit number
        std::function<QString()> mainIdNum;      ///< the main window's number (formulary test)
        std::function<bool()> inpatient;         ///< the main window's patient type is "I"
    };

    ChargeEntryGrid(ui::FlexGrid* grid, QLabel* prompt, QLineEdit* total, Patient patient, QObject* parent = nullptr);

    /// The charging codes a Dept.Code must be one of (the help grid's column 1).
    QStringList chargingCodes;
    /// Expands a unit package code into its lines and gives the package's name;
    /// without it no code is taken for a package.
    std::function<QString(const QString& code)> loadPackage;

    void setUp() override;

    // The grid's members beyond the protocol.
    bool CompleteRow(int row) const override;
    bool CompleteRowDoctor() const;
    bool CompleteRowSaving(int row) const;
    bool Check_Code(const QString& code) const override;
    void DeleteRow(int row) override;
    bool CheckDepartment(const QString& dept) const;
    bool Check_LocationID(const QString& dept);
    void ComputeGrandTotal();

    /// The lines of rows 1 to the last, entry row included.
    QList<ChargeLine> lines() const;

    bool enterStep(int col) override;
    void acceptStep(int col) override;

    bool FixedRateItem = false;
    QString PackageName;
    QString StockCardRevenueID;

protected:
    void onEnterCell() override;

private:
    QString text(int col) const;   // current row
    void set(int col, const QString& value);
    void nextLine();
    void placeEditor();
    double stockOnHand(const QString& item, const QString& location) const;
    bool deptStep();
    bool itemStep(int& c);
    bool stockItemStep();
    bool doctorItemStep();
    bool serviceItemStep();
    bool dosageStep();
    bool quantityStep();
    bool unitPriceStep();
    bool statStep();

    QLineEdit* m_total;
    Patient m_patient;
    int m_acceptAs = -1;   // the column an accepted entry counts as
};

/// Appends lines to a charge entry grid: the first fills the grid's empty entry
/// row, and the grid ends with exactly one empty row. Gives the first row written.
int appendLines(ui::FlexGrid& grid, const QList<ChargeLine>& lines);

/// The line in a row of a charge entry grid.
ChargeLine lineAt(const ui::FlexGrid& grid, int row);

} // namespace charging
