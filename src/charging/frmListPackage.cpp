#include "frmListPackage.h"

#include <functional>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/text/Val.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "charging/frmSpecimenEntry.h"
#include "session/AuditTrail.h"
#include "session/Lookups.h"

namespace {

constexpr int kStation = 15;
constexpr auto kStockOnHand = "select coalesce(OnHand, 0) as Onhand from INVENTORY..tbinvent where LocationID = ? and ItemID = ?";
enum ItemCol { kMark = 1, kItem, kRevenue, kDescription, kQuantity, kAmount, kStockLocation, kState, kLocation, kDosage };

// One item of the item list, by the list's columns.
charging::PickerItem pickerItem(const std::function<QString(int col)>& c) {
    return {c(kState),  c(kItem),          c(kRevenue),  c(kDescription), c(kQuantity),
            c(kAmount), c(kStockLocation), c(kLocation), c(kDosage)};
}

// A package's items as the item list shows them: the procedure's columns, each
// one further to the right in the list, which has a fixed column.
QList<charging::PickerItem> pickerItems(const db::Recordset& rs) {
    QList<charging::PickerItem> out;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        auto c = [&](int col) { return rs.value(r, col - 1).toString(); };
        if (!c(kItem).isEmpty()) out << pickerItem(c);
    }
    return out;
}

QString grossText(const QList<charging::PickerItem>& items) {
    return text::Format(charging::selectedTotal(items), QStringLiteral("#,##0.00"));
}

double stockOnHand(const QString& location, const QString& item) {
    const auto rs = session::db().query(kStockOnHand, {location, item});
    return rs.Eof() ? 0 : rs.number("Onhand");
}

} // namespace

frmListPackage::frmListPackage(charging::PickerCaller caller, QWidget* parent) : QDialog(parent), m_caller(caller) {
    const bool assessment = caller == charging::PickerCaller::Assessment;
    setObjectName(assessment ? QStringLiteral("frmOPDPackage") : QStringLiteral("frmListPackage"));
    setWindowTitle(assessment ? QStringLiteral("GENERIC PACKAGE") : QStringLiteral("HEMODIALYSIS PACKAGES"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(ui::twips(11400), ui::twips(6600));
    // The package list is a little wider than drawn, the item list a little narrower
    // (its columns still fit), so that a package's code and name read whole.
    mshflexPackage = ui::make<ui::FlexGrid>(this, QStringLiteral("mshflexPackage"), 120, 120, 4500, 5400);
    mshflexPackageItems = ui::make<ui::FlexGrid>(this, QStringLiteral("mshflexPackageItems"), 4740, 120, 6520, 4800);
    lblInfo[1] = ui::make<QLabel>(this, QStringLiteral("lblInfo(1)"), 4740, 5000, 4500, 255);
    lblInfo[2] = ui::make<QLabel>(this, QStringLiteral("lblInfo(2)"), 4740, 5300, 4500, 255);
    lblInfo[0] = ui::make<QLabel>(this, QStringLiteral("lblInfo(0)"), 120, 5650, 4500, 255);
    lblInfo[0]->setText(QStringLiteral("Selected Item / Un-used Item"));
    cmdOption[0] = ui::make<QPushButton>(this, QStringLiteral("cmdOption(0)"), 8800, 5900, 1200, 495);
    cmdOption[0]->setText(QStringLiteral("Exit"));
    cmdOption[1] = ui::make<QPushButton>(this, QStringLiteral("cmdOption(1)"), 10060, 5900, 1200, 495);
    cmdOption[1]->setText(QStringLiteral("Accept "));
    for (int i : {0, 1}) {
        cmdOption[size_t(i)]->setAutoDefault(true);   // Enter presses the button that holds the caret
        connect(cmdOption[size_t(i)], &QPushButton::clicked, this,
                [this, i] { ui::runShowingErrors([this, i] { cmdOption_Click(i); }); });
    }
    if (!assessment) {
        cmdOption[0]->hide();
        Close = ui::make<QPushButton>(this, QStringLiteral("Close"), 8800, 5900, 1200, 495);
        Close->setText(QStringLiteral("Exit"));
        Close->setAutoDefault(true);
        connect(Close, &QPushButton::clicked, this, ui::guarded(this, &frmListPackage::Close_Click));
    }
    // A read refused is told in words; the item list keeps what it shows.
    connect(mshflexPackage, &ui::FlexGrid::Click, this, [this] {
        m_clicking = false;
        ui::runShowingErrors([this] { mshflexPackage_Click(); });
    });
    connect(mshflexPackageItems, &ui::FlexGrid::Click, this, ui::guarded(this, &frmListPackage::mshflexPackageItems_Click));
    // A package reached with the arrow keys is chosen as a clicked one is: the items
    // shown and what Accept takes are always the highlighted package's. A click
    // reads once, at its release: a read refused is told once.
    connect(mshflexPackage, &ui::FlexGrid::MouseDown, this, ui::guarded([this](int button, int, int, int) {
        if (button == 1) m_clicking = true;
    }));
    connect(mshflexPackage, &ui::FlexGrid::RowColChange, this, [this] {
        if (mshflexPackage->hasFocus() && !m_clicking) ui::runShowingErrors([this] { mshflexPackage_Click(); });
    });
    // Enter takes the highlighted package, as Accept does (nothing before a package is chosen).
    connect(mshflexPackage, &ui::FlexGrid::KeyDown, this, ui::guarded([this](int& code, int shift) {
        if (code != ui::kEnterKey || shift != 0) return;
        code = 0;
        if (cmdOption[1]->isEnabled()) cmdOption[1]->click();
    }));
    Form_Load();
}

void frmListPackage::Form_Load() {
    lblInfo[1]->clear();
    lblInfo[2]->clear();
    cmdOption[1]->setEnabled(false);
    mshflexPackageItems->setEnabled(false);
    const auto rs = session::db().call("STATION..sp_Get_AdmPackages", {kStation});
    if (rs.Eof()) {
        mshflexPackage->setEnabled(false);
        if (m_caller != charging::PickerCaller::Assessment)
            ui::MsgBox(QStringLiteral("There is no Package Build in Buildfile Program.."), ui::IconInformation,
                       QStringLiteral("Information"));
        return;
    }
    mshflexPackage->setEnabled(true);
    mshflexPackage->setFixedCols(1);
    mshflexPackage->setRecordset(rs, ui::FlexGrid::Headers::Keep);
    mshflexPackage->setRow(0);   // no package is chosen until the user chooses one
    const bool showGross = m_caller != charging::PickerCaller::Assessment;
    const int widths[] = {0, 560, showGross ? 2970 : 3900, showGross ? 930 : 0};
    const char* headers[] = {"", "Code", "Description", showGross ? "Gross Total" : ""};
    for (int c = 0; c < 4; ++c) {
        mshflexPackage->setColWidth(c, widths[c]);
        mshflexPackage->setTextMatrix(0, c, QString::fromLatin1(headers[c]));
    }
    // A package's gross is what Accept adds of it: the items it first offers as
    // selected, the figure the package click shows, and not the build file's total.
    if (showGross)
        for (int r = 1; r < mshflexPackage->Rows(); ++r)
            mshflexPackage->setTextMatrix(
                r, 3, grossText(pickerItems(session::db().call("STATION..sp_Get_ADMPackage_Items",
                                                               {mshflexPackage->TextMatrix(r, 1).trimmed(), kStation}))));
}

void frmListPackage::mshflexPackage_Click() {
    const int row = mshflexPackage->Row();
    if (row < 1) return;
    const QString code = mshflexPackage->TextMatrix(row, 1);
    if (m_caller == charging::PickerCaller::Assessment) session::state().AssessmentPackageCode = code;
    else CurrentPackageCode = code;
    LoadPackageItems(code);
    lblInfo[1]->setText(mshflexPackage->TextMatrix(row, 2));
    showGross();
    mshflexPackage->setRedraw(false);
    auto* model = mshflexPackage->gridModel();
    for (int r = 0; r < mshflexPackage->Rows(); ++r)
        for (int c = 1; c < mshflexPackage->Cols(); ++c) {
            model->setCellForeColor(r, c, r == row ? QColor(255, 0, 0) : QColor());
            model->setCellFontBold(r, c, r == row);
        }
    mshflexPackage->setRedraw(true);
    if (PackageIDBox && m_caller != charging::PickerCaller::Assessment) PackageIDBox->setText(code);
}

void frmListPackage::LoadPackageItems(const QString& code) {
    const bool assessment = m_caller == charging::PickerCaller::Assessment;
    const auto clearItems = [this, assessment] {
        mshflexPackageItems->Clear();
        mshflexPackageItems->setCols(assessment ? 11 : 9);
        mshflexPackageItems->setRows(2);
        mshflexPackageItems->setFixedRows(1);
        mshflexPackageItems->setFixedCols(1);
    };
    // Another package's items never stay under this one, nor can they be accepted
    // for it, even when its read fails; the same package's are read first and stay
    // when the read fails.
    if (code != m_itemsListed) {
        m_itemsListed.clear();
        lblInfo[1]->clear();
        lblInfo[2]->clear();
        clearItems();
        cmdOption[1]->setEnabled(false);
        mshflexPackageItems->setEnabled(false);
    }
    const auto rs = session::db().call("STATION..sp_Get_ADMPackage_Items", {code.trimmed(), kStation});
    clearItems();
    m_itemsListed = code;
    if (rs.Eof()) {
        cmdOption[1]->setEnabled(false);
        mshflexPackageItems->setEnabled(false);
    } else {
        mshflexPackageItems->setRecordset(rs, ui::FlexGrid::Headers::Keep);
        mshflexPackageItems->setEnabled(true);
        cmdOption[1]->setEnabled(true);
    }
    if (assessment) mshflexPackageItems->setCols(11);
    const int widths[] = {0, 350, 645, 800, 3455, 400, 800, 0, 0, 0, 0};
    const char* headers[] = {"", "", "Code", "Revenue", "Description", "Qty", "Amt", "Location", "", "", ""};
    for (int c = 0; c < mshflexPackageItems->Cols(); ++c) {
        mshflexPackageItems->setColWidth(c, widths[c]);
        mshflexPackageItems->setTextMatrix(0, c, QString::fromLatin1(headers[c]));
    }
    mshflexPackageItems->setRedraw(false);
    if (assessment && !rs.Eof() && session::state().IsAllowOPDShowLabSpecimen) {
        // A laboratory item carries the specimen it is taken from and its section.
        frmSpecimenEntry specimen(this);
        for (int r = 1; r < mshflexPackageItems->Rows(); ++r) {
            if (mshflexPackageItems->TextMatrix(r, kRevenue) != QLatin1String("LB")) continue;
            const QString exam = mshflexPackageItems->TextMatrix(r, kItem);
            specimen.ItemID = exam;
            specimen.LoadData();
            if (specimen.Morethan1()) specimen.exec();
            mshflexPackageItems->setTextMatrix(r, kLocation, session::state().SpecimenValue);
            mshflexPackageItems->setTextMatrix(r, kDosage, session::GetLabSectionID(exam));
        }
    }
    for (int r = 1; r < mshflexPackageItems->Rows() && !rs.Eof(); ++r) {
        mshflexPackageItems->setRowHeight(r, 280);
        setStateIcon(r);
    }
    mshflexPackageItems->setRedraw(true);
    if (assessment) CurrentPackageCode = code.trimmed();
}

void frmListPackage::setStateIcon(int row) {
    const QString state = mshflexPackageItems->TextMatrix(row, kState).trimmed();
    QIcon icon;
    if (state == QLatin1String("1")) icon = style()->standardIcon(QStyle::SP_DialogApplyButton);
    else if (state == QLatin1String("2")) icon = style()->standardIcon(QStyle::SP_DialogCancelButton);
    mshflexPackageItems->gridModel()->setCellPicture(row, kMark, icon);
}

void frmListPackage::mshflexPackageItems_Click() {
    if (m_caller != charging::PickerCaller::Assessment && !session::state().AllowPackageChecking) return;
    const int row = mshflexPackageItems->Row();
    if (row < 1 || mshflexPackageItems->TextMatrix(row, kItem).isEmpty()) return;
    mshflexPackageItems->setRedraw(false);
    const bool selected = mshflexPackageItems->TextMatrix(row, kState).trimmed() == QLatin1String("1");
    mshflexPackageItems->setTextMatrix(row, kState, selected ? QStringLiteral("2") : QStringLiteral("1"));
    setStateIcon(row);
    for (int c = 1; c < mshflexPackageItems->Cols(); ++c)
        mshflexPackageItems->gridModel()->setCellForeColor(row, c, selected ? QColor(255, 0, 0) : QColor());
    mshflexPackageItems->setRedraw(true);
    showGross();
}

// The gross is what Accept would add: an item switched to un-used leaves it.
void frmListPackage::showGross() {
    lblInfo[2]->setText(QStringLiteral("Gross: ") + grossText(items()));
}

QList<charging::PickerItem> frmListPackage::items() const {
    QList<charging::PickerItem> out;
    for (int r = 1; r < mshflexPackageItems->Rows(); ++r) {
        auto c = [&](int col) { return mshflexPackageItems->TextMatrix(r, col); };
        if (!c(kItem).isEmpty()) out << pickerItem(c);
    }
    return out;
}

void frmListPackage::cmdOption_Click(int index) {
    if (index == 0) {
        QDialog::reject();   // this Exit only closes
        return;
    }
    if (!SourceGrid) return;
    session::State& s = session::state();
    const bool assessment = m_caller == charging::PickerCaller::Assessment;
    if (assessment) s.AssessmentPackageCode = CurrentPackageCode;
    const QString code = assessment ? s.AssessmentPackageCode
                                    : mshflexPackage->TextMatrix(mshflexPackage->Row(), 1).trimmed();
    const charging::PickerSettings settings{s.AllowPackageChecking,
                                            s.AllowZeroOnHand.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0};
    const auto out = charging::acceptPackage(m_caller, *SourceGrid, code, items(), settings, stockOnHand, SourceColumns);
    if (out.message) ui::MsgBox(out.message->text, out.message->style, out.message->title);
    if (out.accepted) s.PackageAccepted = true;
    if (out.log) session::UpdateLoginRemarks(s.SignedInEmployeeCode, QStringLiteral("Click Accept Button On List Package;"));
    if (out.close) accept();
}

void frmListPackage::Close_Click() { reject(); }

// Every way out but Accept blanks the caller's package code, Escape and the close
// box included: a code left there from a package clicked and not taken would
// choose the caller's slip for lines that are no package's.
void frmListPackage::reject() {
    if (PackageIDBox && m_caller != charging::PickerCaller::Assessment) PackageIDBox->clear();
    QDialog::reject();
}
