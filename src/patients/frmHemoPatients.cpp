#include "frmHemoPatients.h"

#include <QApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QResizeEvent>
#include <QScopeGuard>

#include <iterator>

#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "session/Settings.h"

namespace {

constexpr auto kLoadPatientList = "Hemodialysis..spHemo_LoadPatientList";

// Heading, width in twips and the result's column; the last two are kept out of sight.
const struct {
    const char* header;
    int width;
    const char* column;
    bool isDate;
} kColumns[] = {
    {"Hospital #", 1500, "Hospital #", false},
    {"Admission #", 1500, "Admission #", false},
    {"Patient Name", 3800, "Patient Name", false},
    {"Admission Date", 2200, "admission date", true},
    {"Discharge Date", 2350, "Discharged Date", true},
    {"Billing Date", 2000, "Billing Date", true},
    {"Patient Type", 1500, "Patient Type", false},
    {"", 0, "pwdid", false},
    {"", 0, "Status", false},
};

constexpr int kListLeft = 3360;

} // namespace

frmHemoPatients::frmHemoPatients(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHemoPatients"));
    setWindowTitle(QStringLiteral("Patient List"));
    resize(ui::twips(15000), ui::twips(8400));

    Label2 = ui::make<QLabel>(this, QStringLiteral("Label2"), 240, 4920, 1095, 255);
    Label2->setText(QStringLiteral("Record No."));
    LblRecNo = ui::make<QLabel>(this, QStringLiteral("LblRecNo"), 1380, 4920, 615, 255);
    lblRecordTotal = ui::make<QLabel>(this, QStringLiteral("lblRecordTotal"), 2040, 4920, 1215, 255);

    ListView1 = ui::make<ui::ListView>(this, QStringLiteral("ListView1"), kListLeft, 0, 11280, 7750);
    QFont verdana = ListView1->font();
    verdana.setFamily(QStringLiteral("Verdana"));
    ListView1->setFont(verdana);

    fraLoad = ui::make<QGroupBox>(this, QStringLiteral("fraLoad"), 6600, 3000, 3615, 1215);
    fraLoad->setTitle(QStringLiteral("Loading"));
    Label19 = ui::make<QLabel>(fraLoad, QStringLiteral("Label19"), 240, 360, 3135, 255);
    Label19->setText(QStringLiteral("Please wait ..."));
    Label1 = ui::make<QLabel>(fraLoad, QStringLiteral("Label1"), 240, 720, 3135, 255);
    Label1->setText(QStringLiteral("Loading."));
    fraLoad->setVisible(false);
}

void frmHemoPatients::Form_Load() {
    session::LoadHemoSettings();
    Load_Patient();
}

void frmHemoPatients::ShowLoadingPanel() {
    fraLoad->setVisible(true);
    fraLoad->raise();
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
}

void frmHemoPatients::HideLoadingPanel() {
    fraLoad->setVisible(false);
    unsetCursor();
}

QString frmHemoPatients::cellText(const QVariant& value, bool isDate) {
    if (value.isNull())
        return {};
    if (isDate) {
        const QDateTime at = db::toDateTime(value);
        if (at.isValid())
            return text::Format(at, QStringLiteral("General Date"));
    }
    return value.toString();
}

void frmHemoPatients::Load_Patient() {
    ShowLoadingPanel();
    const auto hide = qScopeGuard([this] { HideLoadingPanel(); });

    ListView1->clearColumnHeaders();
    for (const auto& c : kColumns)
        ListView1->addColumnHeader(QString::fromLatin1(c.header), c.width);

    // The search boxes come with the list's search; until then the whole list.
    db::Recordset rs = session::db().call(QString::fromLatin1(kLoadPatientList), {QString(), QString(), QString()});

    // Emptied only now: a failing query leaves the rows that were there.
    ListView1->clearItems();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        ui::ListItem item = ListView1->addItem(cellText(rs.Fields(QString::fromLatin1(kColumns[0].column))));
        for (int i = 1; i < int(std::size(kColumns)); ++i)
            item.setSubItems(i, cellText(rs.Fields(QString::fromLatin1(kColumns[i].column)), kColumns[i].isDate));
    }
    lblRecordTotal->setText(QStringLiteral("Out of   ") + QString::number(rs.RecordCount()));
}

void frmHemoPatients::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int height = qMax(0, event->size().height() - ui::twips(650));
    const int width = qMax(0, event->size().width() - ui::twips(kListLeft) - ui::twips(350));
    ListView1->resize(width, height);
}
