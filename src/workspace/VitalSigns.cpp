#include "VitalSigns.h"

#include <QRegularExpression>
#include <QStringList>

namespace workspace {

namespace {

constexpr auto kIncomplete = "Can't Save Incomplete Vital Signs";

// The masked boxes keep blanks where nothing was typed: the digits typed are the value.
QString typed(const QString& text) {
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

bool plainNumberIn(const QString& text, double min, double max) {
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    if (!number.match(text).hasMatch())
        return false;
    const double v = text.trimmed().toDouble();
    return v >= min && v <= max;
}

QString rangeMessage(const char* label, int min, int max) {
    return QStringLiteral("%1 must be a number from %2 to %3.").arg(QLatin1String(label)).arg(min).arg(max);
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
    if (!plainNumberIn(systolic, 20, 300) || !plainNumberIn(diastolic, 20, 300))
        return {rangeMessage("Blood Pressure", 20, 300), 0};
    if (!plainNumberIn(temperature, 30, 45))
        return {rangeMessage("Temperature", 30, 45), 1};
    if (!entry.pulseRate.trimmed().isEmpty() && !plainNumberIn(entry.pulseRate, 20, 250))
        return {rangeMessage("Pulse Rate", 20, 250), 2};
    if (!entry.respiratoryRate.trimmed().isEmpty() && !plainNumberIn(entry.respiratoryRate, 4, 80))
        return {rangeMessage("Respiratory Rate", 4, 80), 3};
    return {};
}

} // namespace workspace
