#pragma once
#include <QString>
#include <QVariant>

namespace reporting {

/// A value stored as rich text (RTF, as interpretations are kept) as HTML that
/// prints it formatted: paragraphs, line breaks, tabs, bold, italic, underline,
/// font sizes, special characters. Text that is not RTF is shown as it stands,
/// escaped. Fonts, colours, pictures and tables of the RTF are left out.
QString richTextHtml(const QVariant& value);

/// The same value's words as plain text, without the rich-text codes: paragraphs
/// as lines, leading and trailing white space trimmed.
QString richTextPlain(const QVariant& value);

} // namespace reporting
