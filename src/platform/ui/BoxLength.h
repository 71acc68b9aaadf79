#pragma once
#include <QString>

class QLineEdit;

namespace ui {

/// The one length rule of a box: at most `characters` characters as a column
/// counts them (code points), so a character beyond the Basic Multilingual Plane
/// (an emoji) counts once and is never cut in half. Typing or pasting past the
/// limit keeps what fits, as a maximum length does, with a sound and a tip at the
/// box giving its limit (refuseKey), so that nothing is cut without a word; 0
/// lifts the limit. With a
/// pattern (a regular expression the whole text must match, such as "[0-9]*"),
/// a key that would break it is not taken.
void setMaxCharacters(QLineEdit* box, int characters, const QString& pattern = {});

/// The limit setMaxCharacters gave the box; 0 when it has none.
int maxCharacters(const QLineEdit* box);

} // namespace ui
