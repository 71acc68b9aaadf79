/*
 * Lists the discharge notices a stored procedure returns, each row with a red or green mark, and
 * keeps the admission number of the one chosen. The constructor builds the icons, list, legend and
 * buttons, then runs Form_Load, which clears the last choice and fills the list. Selecting stores
 * the number and accepts; closing clears it and rejects. The opener reads the outcome from IdNum()
 * and Valid() once the dialog has closed.
 */
#include "frmDischargeNotice.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>

#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"

namespace {

constexpr auto kNotices = "Hemodialysis..spkidney_LoadDischargeNotice";

// A round mark of the colour given: red for an open notice, green for a cleared one.
QPixmap mark(const QColor& colour) {
    // A new QPixmap holds undefined pixels, so it is filled before painting. The circle spans 2 to
    // 14 in a 16 pixel square, which leaves room for its outline.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker());
    p.drawEllipse(2, 2, 12, 12);
    return picture;
}

} // namespace

frmDischargeNotice::frmDischargeNotice(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDischargeNotice"));
    setWindowTitle(QStringLiteral("Discharge Notice"));
    setFixedSize(ui::twips(9600), ui::twips(5400));
    // Filled before Form_Load runs: it looks the icons up by these keys, and a key missing from
    // the map gives an empty icon without an error.
    imlStatus.insert(QStringLiteral("open"), QIcon(mark(QColor(200, 40, 40))));
    imlStatus.insert(QStringLiteral("clear"), QIcon(mark(QColor(40, 150, 60))));

    lvwRequest = ui::make<ui::ListView>(this, QStringLiteral("lvwRequest"), 120, 120, 9360, 4320);
    lvwRequest->setFullRowSelect(true);
    auto* legend = new QLabel(QStringLiteral("Legend:"), this);
    legend->setGeometry(ui::twipsRect(120, 4650, 800, 255));
    imgOpen = ui::make<QLabel>(this, QStringLiteral("imgOpen"), 960, 4620, 240, 240);
    auto* openText = new QLabel(QStringLiteral("Not Cleared"), this);
    openText->setGeometry(ui::twipsRect(1260, 4650, 1100, 255));
    imgClear = ui::make<QLabel>(this, QStringLiteral("imgClear"), 2460, 4620, 240, 240);
    auto* clearText = new QLabel(QStringLiteral("Cleared"), this);
    clearText->setGeometry(ui::twipsRect(2760, 4650, 1100, 255));

    // Each entry holds the address of a member pointer, so the loop sets cmdPrint, cmdSelect and
    // cmdClose themselves. They are null until then, so the connects must follow it.
    const struct { QPushButton** button; const char* name; const char* caption; int left; } kButtons[] = {
        {&cmdPrint, "cmdPrint", "&Print", 5160}, {&cmdSelect, "cmdSelect", "&Select", 6600}, {&cmdClose, "cmdClose", "&Close", 8040}};
    for (const auto& b : kButtons) {
        *b.button = ui::make<QPushButton>(this, QLatin1String(b.name), b.left, 4560, 1335, 420);
        (*b.button)->setText(QLatin1String(b.caption));
    }
    connect(cmdSelect, &QPushButton::clicked, this, ui::guarded(this, &frmDischargeNotice::cmdSelect_Click));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &frmDischargeNotice::cmdClose_Click));
    connect(cmdPrint, &QPushButton::clicked, this, ui::guarded(this, &frmDischargeNotice::cmdPrint_Click));

    ui::runShowingErrors([this] { Form_Load(); });
}

void frmDischargeNotice::Form_Load() {
    m_idNum.clear();
    m_valid = false;
    setCursor(Qt::WaitCursor);
    // Gives the cursor back on every way out, also when the database call throws.
    const auto restore = qScopeGuard([this] { unsetCursor(); });
    const db::Recordset rs = session::db().call(kNotices);
    lvwRequest->clearColumnHeaders();
    lvwRequest->addColumnHeader(QStringLiteral("Patient"), 3000);
    lvwRequest->addColumnHeader(QStringLiteral("Room"));
    lvwRequest->addColumnHeader(QStringLiteral("Adm. #"));
    lvwRequest->addColumnHeader(QStringLiteral("Discharge Nurse"));
    lvwRequest->addColumnHeader(QStringLiteral("Notice Time"), 2100);
    lvwRequest->clearItems();
    std::vector<ui::ListItemData> rows;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        auto field = [&](const char* name) { return rs.value(r, rs.fieldIndex(QLatin1String(name))); };
        QDate date;
        QTime time;
        const QString notice = db::toDateAndTime(field("noticedate"), date, time) ? text::GeneralDate(date, time) : QString();
        // The sub-items follow the column order after Patient, and cmdSelect_Click relies on it. A
        // null ClearDate means the notice is still open.
        rows.push_back({field("PatientName").toString(),
                        {field("RoomID").toString(), field("IdNum").toString(), field("DischargeNurse").toString(), notice},
                        imlStatus.value(field("ClearDate").isNull() ? QStringLiteral("open") : QStringLiteral("clear"))});
    }
    lvwRequest->addItems(std::move(rows));
    imgClear->setPixmap(imlStatus.value(QStringLiteral("clear")).pixmap(16, 16));
    imgOpen->setPixmap(imlStatus.value(QStringLiteral("open")).pixmap(16, 16));
}

void frmDischargeNotice::cmdSelect_Click() {
    const ui::ListItem item = lvwRequest->SelectedItem();
    // With no row selected the window stays open and nothing is stored.
    if (!item)
        return;
    // Sub-item 2 is the Adm. # column, Room being 1; moving the columns in Form_Load means
    // changing this number.
    m_idNum = item.SubItems(2);
    m_valid = true;
    accept();
}

void frmDischargeNotice::cmdClose_Click() {
    m_idNum.clear();
    m_valid = false;
    reject();
}
