#pragma once
#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "charging/ChargeLine.h"
#include "charging/ChargePosting.h"
#include "charging/Pricing.h"
#include "platform/ui/BoxLength.h"
#include "platform/db/Recordset.h"
#include "platform/ui/EntryGrid.h"

class QLineEdit;

namespace charging {

/// Where a charge entry grid keeps each value of a line; -1 for a value the
/// layout has no column for (the grid then neither reads nor writes it).
struct ChargeColumns {
    int no = 0, dept = 1, item = 2, description = 3, dosage = 4, quantity = 5, unitPrice = 6, amount = 7, stat = 8,
        location = 9, packageCode = 10, packagePrice = 11;
    int zeroPrice = -1;   ///< "Y" when the price found is zero (the amount is then typed)
    int inventory = -1;   ///< "Y" when the department's items are stock items
};

/// A charge entry grid's layout: where each value stands, the header and the
/// per-column typing tables, and the widths (twips) of the columns.
struct ChargeLayout {
    ChargeColumns col;
    ui::EntryGrid::Params params;
    std::vector<std::pair<int, int>> widths;   ///< (column, twips) set after the header's own widths
    /// The columns a posted line's typed cells are stored in, with the window's shorter lengths.
    std::vector<ui::StoredCell> cells;
    /// A doctor's line is a professional fee: "(PF) DR. " + last name + ", " +
    /// first name, no price, quantity 1, and the fee typed in Amount.
    bool feeTypedInAmount = false;
    /// A zero price is taken: the line's zero-price flag is set and its amount typed.
    bool zeroPriceTypesAmount = false;
    /// What the line entry says of an item already on another line: a service,
    /// then a medicine or supply (followed by `stockThen` when it is not empty).
    /// With `emptiesCode` the code typed is emptied for another try.
    struct SameItem {
        Refusal service{QStringLiteral("Can't charge the same Service !"), 0, {}};
        Refusal stock{QStringLiteral("Can't charge the same Medicine/Supply !"), 0, {}};
        QString stockThen;
        bool emptiesCode = false;
    } sameItem;
    /// What Enter in an empty Quantity says, when the layout has its own message
    /// (the editor stays in Quantity).
    std::optional<Refusal> emptyQuantity;
    /// What a medicine or supply look-up that failed says, when the layout has its
    /// own message; the layout's other look-ups then show the error's own text.
    /// Without it a failure reaches the caller.
    std::optional<Refusal> lookupFailed;
};

/// The post-charge window's twelve columns: row number, Dept.Code, Item Code,
/// description, Dosage, Quantity, Unit Price, Amount, Stat, Location, and the
/// hidden package code and package price.
ChargeLayout chargeLayout();
/// The receivable entry's: the same columns, a description of at most 35
/// characters, and lines labelled " 1", " 2" by the count of lines entered.
ChargeLayout receivableLayout();
/// The older receivable entry's eleven columns: row number, Dept.Code, Code,
/// Particular, Price, Quantity, Amount, the stock location (headed "Stat"), and
/// the hidden zero-price flag, inventory flag and package code. It has no dosage,
/// stat flag or package price.
ChargeLayout classRateLayout();

/// A grid of charge lines in a mode's layout, with the line entry that Enter runs
/// in each column, and the grand total. The post-charge and receivable windows
/// differ only in the layout and the patient they price for.
class ChargeEntryGrid : public ui::EntryGrid {
    Q_OBJECT
public:
    /// The patient the lines are priced for, as the window holds it.
    struct Patient {
        std::function<QString()> idNum;          ///< the window's admission or visit number
        std::function<QString()> mainIdNum;      ///< the main window's number (formulary test)
        std::function<bool()> inpatient;         ///< the patient is priced as an inpatient
        PriceRule rule = PriceRule::Charge;       ///< which price rule prices a service
        std::function<bool()> senior{};          ///< the patient is a senior citizen (the class-rate rule)
        std::function<QString()> priceClass{};   ///< the class the patient is priced by; without it, the session's
    };

    ChargeEntryGrid(ui::FlexGrid* grid, QLabel* prompt, QLineEdit* total, Patient patient,
                    ChargeLayout layout = chargeLayout(), QObject* parent = nullptr);

    const ChargeColumns& columns() const { return m_col; }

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
    /// Before the window closes over lines typed and not saved: names how many and
    /// asks; true when there are none or the user closes anyway.
    bool confirmDropTypedLines(const QString& title) const;
    /// The lines the grid shows, what is typed in the open cell and not yet entered included.
    qsizetype typedLines() const;

    bool enterStep(int col) override;
    void acceptStep(int col) override;
    /// F3 typed in the cell editor is the editor's and goes no further: it never
    /// reaches the window, whose F3 deletes the current line.
    void keyDown(int& keyCode) override;
    void moveOn() override;
    /// The grid ends with one empty entry row (one is added when the last row
    /// holds anything), and the editor waits in its first cell with the focus:
    /// the next keys typed start a new line there.
    void openEntryRow();

    bool FixedRateItem = false;
    QString PackageName;
    QString StockCardRevenueID;

protected:
    void onEnterCell() override;
    int keyColumn() const override;
    bool isFeeInDosage(int col) const;

private:
    /// The stock locations of the departments the line being typed names: read
    /// once a line, forgotten when the next line opens.
    QHash<QString, db::Recordset> m_locationsThisLine;
    QString text(int col) const;   // current row
    QString priceClass() const;    // the class the patient is priced by
    void set(int col, const QString& value);
    void lock(int col, bool locked);
    void nextLine();
    void placeEditor();
    double stockOnHand(const QString& item, const QString& location) const;
    bool deptStep();
    bool itemStep(int& c);
    bool discountItemStep(int& c);
    bool discountStep(const QString& typed);
    bool stockItemStep();
    bool doctorItemStep();
    bool serviceItemStep();
    bool dosageStep();
    bool quantityStep();
    bool unitPriceStep();
    bool unitPriceStep(const QString& typed);
    bool feeTypedInDosage();
    bool statStep();
    bool amountStep();
    void markZeroPrice();
    void refuseSameItem(bool stock);
    void refuseUnknownItem(const QString& typed);
    void showPrompt();

    QLineEdit* m_total;
    Patient m_patient;
    ChargeLayout m_layout;
    const ChargeColumns& m_col = m_layout.col;
    int m_acceptAs = -1;   // the column an accepted entry counts as
};

/// Appends lines to a charge entry grid: the first fills the grid's empty entry
/// row, and the grid ends with exactly one empty row. Gives the first row written.
int appendLines(ui::FlexGrid& grid, const QList<ChargeLine>& lines, const ChargeColumns& col = {});

/// The line in a row of a charge entry grid.
ChargeLine lineAt(const ui::FlexGrid& grid, int row, const ChargeColumns& col = {});

} // namespace charging
