/*
 * Holds a date only as masked line-edit text: the setters write that text and date() parses it
 * back.
 */
#include "MaskedDate.h"

#include "platform/ui/DateTyping.h"

namespace ui {

const QString MaskedDate::kEmpty = QStringLiteral("  /  /    ");

MaskedDate::MaskedDate(QWidget* parent) : QLineEdit(parent) {
    // A 9 permits a digit without requiring it, so half-typed dates can stand in the box.
    setInputMask(QStringLiteral("99/99/9999; "));
    typeFromFirstPart(this);
}

void MaskedDate::setText(const QString& text) {
    QLineEdit::setText(text.trimmed() == QLatin1String("/  /") ? QString() : text);
}

void MaskedDate::setDate(const QDate& date) {
    QLineEdit::setText(date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString());
}

QDate MaskedDate::date() const {
    // 02/30/2024 fits the mask but comes back null.
    return QDate::fromString(displayText(), QStringLiteral("MM/dd/yyyy"));
}

} // namespace ui
