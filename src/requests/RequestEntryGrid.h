#pragma once
#include <QList>

#include <functional>

#include "platform/ui/EntryGrid.h"
#include "requests/RequestSave.h"

namespace requests {

/// The entry grid of the supply and the pharmacy request windows: code, item
/// description, dosage (pharmacy only), quantity, amount, remarks, the pharmacy's
/// hidden generic flag, and a hidden last column with the row's unit price. Enter
/// looks items up by code or through the pick list, prices them for the patient's
/// visit type and checks stock, status, duplicates and the formulary.
class RequestEntryGrid : public ui::EntryGrid {
    Q_OBJECT
public:
    enum Col { kLabel, kCode, kDescription, kDosage, kQuantity, kAmount, kRemarks, kGeneric };

    /// idNum: the request's admission or visit number (its visit type sets the price).
    RequestEntryGrid(Kind kind, ui::FlexGrid* grid, QLabel* prompt, std::function<QString()> idNum,
                     QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    bool pharmacy() const { return m_kind == Kind::Pharmacy; }

    void setUp() override;
    bool ExcemptCol(int col) const override;
    void PutTextBox(int col, int row) override;
    void DeleteRow(int row) override;
    bool enterStep(int col) override;

    /// The rows that CompleteRow accepts, in grid order.
    QList<Line> completeLines() const;
    QList<int> completeRows() const;
    /// The line a row holds, as the save sends it.
    Line lineAt(int row) const;
    /// Takes the rows off the grid (a lone row is blanked: the grid always keeps a
    /// row to type in), unasked: what they held is stored.
    void removeRows(QList<int> rows);
    /// The Delete button: asks, then removes the cursor's row when it has entries.
    void deleteCurrentRow();
    /// The older delete: the same question for the cursor's row, without the
    /// test for an empty grid first. A lone row is blanked, its hidden columns too.
    void deleteCursorRow();
    // Takes `row` out, or blanks it where it is the grid's last row (not renumbered).
    void dropRow(int row);

    double ItemStockOnHand = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int priceColumn() const;
    QString location() const { return pharmacy() ? QStringLiteral("20") : QStringLiteral("21"); }
    QString text(int col) const;
    void set(int col, const QString& value);
    void emptyItem();   // columns 1 to 5 and the unit price
    bool freeTextRow() const;
    void GetStockOnHand(const QString& itemCode);
    bool stockRule(const QString& code, const QString& name);
    bool codeStep(QString code, bool typed);
    bool genericStep(const QString& code);
    bool findItem(const QString& code);
    bool writeFoundItem();
    bool foundItemStep(const QString& code);
    bool quantityStep();
    bool dosageStep();

    Kind m_kind;
    std::function<QString()> m_idNum;
};

/// Plain decimal text of a number: no grouping, no fixed decimals ("25", "37.5").
QString plainNumber(double value);

} // namespace requests
