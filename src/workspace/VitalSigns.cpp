#include "VitalSigns.h"

#include <QStringList>

#include "dialysis/TreatmentNumberRules.h"

namespace workspace {

namespace {

constexpr auto kIncomplete = "Can't Save Incomplete Vital Signs";

// The masked boxes keep blanks where nothing was typed: the digits typed are the value.
QString typed(const QString& text) {
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

} // namespace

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
