#pragma once
#include <QString>

#include "platform/text/Cipher.h"
#include "platform/text/TextHelpers.h"

// The session's names for the access-code cipher and the small text helpers;
// they live once, in the text layer.

namespace session {

using text::CryptText;
using text::FilterNameKey;
using text::JoinDateParts;
using text::ProperCase;
using text::UpperCaseKey;

/// The key of the access-code cipher: the AccessCodeKey of the current user's
/// settings file, "WQZMNLYPDXCGT" when the file does not set one (or there is no
/// file). A settings file that cannot be read is a db::Error with its message.
QString AccessCodeKey();

} // namespace session
