#pragma once
#include <QDate>
#include <QLineEdit>
#include <QString>

namespace ui {

/// The masked date box: mask "##/##/####" with a blank as prompt, so an empty
/// box reads "  /  /    " and a full one "mm/dd/yyyy".
class MaskedDate : public QLineEdit {
public:
    explicit MaskedDate(QWidget* parent = nullptr);

    /// The text as shown, mask characters and blanks included.
    QString Text() const { return displayText(); }
    /// Shows a "mm/dd/yyyy" text; an empty text empties the box.
    void setText(const QString& text);
    /// Shows a date; a null date empties the box.
    void setDate(const QDate& date);
    /// The date shown; null when the box holds no whole, real date.
    QDate date() const;
    /// Nothing typed: the empty mask.
    bool isBlank() const { return displayText().trimmed() == QLatin1String("/  /"); }

    static const QString kEmpty;   ///< "  /  /    "
};

} // namespace ui
