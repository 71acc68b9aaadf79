#pragma once
#include <QString>

namespace hospitaldb {

/// The key of the access-code cipher when the settings name none.
inline constexpr auto kDefaultAccessCodeKey = "WQZMNLYPDXCGT";

/// How much time and memory hashing a secret costs. The program always hashes at
/// Interactive (libsodium's interactive limits: 64 MiB, two passes). The test programs
/// choose Minimal once at their start: every test signs in, and verifying one
/// interactive hash took a large share of a short test's time. A hash names its own
/// limits, so a secret is verified at the cost it was hashed with.
enum class SecretHashCost { Interactive, Minimal };
void setSecretHashCost(SecretHashCost cost);

/// Argon2id hash (libsodium) of a secret at the chosen cost, as self-describing text.
QString hashSecret(const QString& plain);

/// Whether the secret matches a stored hash; an empty or unreadable hash never matches.
bool verifySecret(const QString& plain, const QString& stored);

/// Whether the secret matches what a row stores, taking as long when the row
/// stores nothing: an empty stored hash is verified against a decoy and never
/// matches, so that a refusal does not tell whether anything was stored.
bool verifyStoredSecret(const QString& plain, const QString& stored);

/// An access code as the validation dialogs send it: enciphered with the key, trimmed.
QString encipherAccessCode(const QString& code, const QString& key);

/// What the employee tables store for an access code: the hash of its enciphered form.
QString hashAccessCode(const QString& code, const QString& key);

} // namespace hospitaldb
