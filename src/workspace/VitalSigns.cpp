#include "VitalSigns.h"

#include <QStringList>

#include "dialysis/TreatmentNumberRules.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "session/StoredTry.h"

namespace workspace {

namespace {

constexpr auto kIncomplete = "Can't Save Incomplete Vital Signs";
constexpr auto kAppendVitalSigns = "STATION..Nurse_UpdateVitalSigns";
// The set an earlier save stored, known by its stay, its time, who took it and its
// values: the latest such set, should two sets ever share all of them.
constexpr auto kChangeVitalSigns =
    "update Station..tbNurseVitalSigns set BloodPressure = ?, Temperature = ?, PulseRate = ?, RespiratoryRate = ? "
    "where VitalID = (select max(VitalID) from Station..tbNurseVitalSigns where IdNum = ? and TransDate = ? and "
    "UserID = ? and coalesce(BloodPressure, '') = ? and coalesce(Temperature, '') = ? and coalesce(PulseRate, '') = ? "
    "and coalesce(RespiratoryRate, '') = ?)";

// The masked boxes keep blanks where nothing was typed: the digits typed are the value.
QString typed(const QString& text) {
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

// Each value with its name, in the order of the boxes; blank boxes give empty values.
QList<std::pair<QString, QString>> named(const VitalSignEntry& e) {
    QString bp = typed(e.bloodPressure);
    if (bp == QLatin1String("/")) bp.clear();
    QString temperature = typed(e.temperature);
    if (temperature == QLatin1String(".")) temperature.clear();
    return {{QStringLiteral("blood pressure"), bp},
            {QStringLiteral("temperature"), temperature},
            {QStringLiteral("pulse rate"), e.pulseRate.trimmed()},
            {QStringLiteral("respiratory rate"), e.respiratoryRate.trimmed()}};
}

} // namespace

StoredVitalSigns writeVitalSigns(db::Connection& c, const QString& idNum, const VitalSignEntry& entry,
                                 const QString& employee, const std::optional<StoredVitalSigns>& changing) {
    const auto valuesOf = [](const VitalSignEntry& e) {
        return QVariantList{e.bloodPressure, e.temperature, e.pulseRate, e.respiratoryRate};
    };
    const QVariantList values = valuesOf(entry);
    // A box left blank may have been stored as nothing at all: compared as an empty text.
    const auto asStored = [&valuesOf](const VitalSignEntry& e) {
        QVariantList texts;
        for (const QVariant& v : valuesOf(e)) texts << (v.toString().isNull() ? QStringLiteral("") : v.toString());
        return texts;
    };
    if (changing && changing->idNum == idNum) {
        // Changed or removed elsewhere since it was stored: refused in words, never a second set.
        if (c.exec(kChangeVitalSigns, values +
                                          QVariantList{idNum.trimmed(), text::parseDateTime(changing->takenAt),
                                                       changing->employee} +
                                          asStored(changing->entry)) == 0)
            throw session::ChangedElsewhere(QStringLiteral("The set of vital signs taken %1").arg(changing->takenAt));
        c.noteSaveReference(changing->takenAt);
        return {changing->idNum, changing->takenAt, changing->employee, entry};
    }
    // The server's clock at the save.
    const StoredVitalSigns stored{idNum, text::serverDateTime(c.now()), employee, entry};
    c.call(kAppendVitalSigns, QVariantList{idNum, stored.takenAt} + values + QVariantList{employee});
    c.noteSaveReference(stored.takenAt);
    return stored;
}

QString vitalSignsText(const VitalSignEntry& entry) {
    QStringList said;
    for (const auto& [name, value] : named(entry))
        if (!value.isEmpty()) said << name + QLatin1Char(' ') + value;
    return said.join(QStringLiteral(", "));
}

QString vitalSignsChanged(const VitalSignEntry& was, const VitalSignEntry& now) {
    const auto before = named(was), after = named(now);
    QStringList said;
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (after[i].second == before[i].second) continue;
        said << (after[i].second.isEmpty() ? QStringLiteral("no ") + after[i].first
                                           : after[i].first + QLatin1Char(' ') + after[i].second);
    }
    return said.join(QStringLiteral(", "));
}

VitalSignFault checkVitalSigns(const VitalSignEntry& entry) {
    const QStringList bp = entry.bloodPressure.split(QLatin1Char('/'));
    const QString systolic = typed(bp.value(0)), diastolic = typed(bp.value(1));
    const QString temperature = typed(entry.temperature);
    // A temperature box holding only its separator was left empty.
    const bool noTemperature = temperature.isEmpty() || temperature == QLatin1String(".");
    if (systolic.isEmpty() && diastolic.isEmpty())
        return {QLatin1String(kIncomplete), 0};
    if (noTemperature)
        return {QLatin1String(kIncomplete), 1};
    if (systolic.isEmpty() || diastolic.isEmpty())
        return {QLatin1String(kIncomplete), 0};
    if (!treatment::inRange(systolic, 20, 300) || !treatment::inRange(diastolic, 20, 300))
        return {treatment::rangeMessage("Blood Pressure", 20, 300), 0};
    if (!treatment::inRange(temperature, 30, 45))
        return {treatment::rangeMessage("Temperature", 30, 45), 1};
    if (!entry.pulseRate.trimmed().isEmpty() && !treatment::inRange(entry.pulseRate, 20, 250))
        return {treatment::rangeMessage("Pulse Rate", 20, 250), 2};
    if (!entry.respiratoryRate.trimmed().isEmpty() && !treatment::inRange(entry.respiratoryRate, 4, 80))
        return {treatment::rangeMessage("Respiratory Rate", 4, 80), 3};
    return {};
}

} // namespace workspace
