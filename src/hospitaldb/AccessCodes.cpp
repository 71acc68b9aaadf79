/*
 * Turns secrets into self-describing hash text and checks typed secrets against it. An access code
 * passes through two layers, enciphered with the key and then hashed, so a caller must encipher a
 * typed code with the same key before verifying it. Hashing and verifying both initialise
 * libsodium first and throw db::Error if that fails.
 */
#include "AccessCodes.h"

#include <QByteArray>

#include <sodium.h>

#include "platform/db/Error.h"
#include "platform/text/Cipher.h"

namespace hospitaldb {

namespace {

void initSodium() {
    static const int status = sodium_init();   // once; later calls are no-ops anyway
    if (status < 0)
        throw db::Error(QStringLiteral("The password library could not be initialised."));
}

SecretHashCost g_cost = SecretHashCost::Interactive;

// Verified against when nothing is stored, so that a refusal takes as long either way.
const QString& decoyHash() {
    // Made once, at the cost in force on first use; a later setSecretHashCost leaves it as it is,
    // so the cost has to be chosen before the first verification.
    static const QString hash = hashSecret(QStringLiteral("nothing is stored for this secret"));
    return hash;
}

} // namespace

void setSecretHashCost(SecretHashCost cost) { g_cost = cost; }

QString hashSecret(const QString& plain) {
    initSodium();
    const QByteArray bytes = plain.toUtf8();
    const bool minimal = g_cost == SecretHashCost::Minimal;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw db::Error(QStringLiteral("Not enough memory to hash the password."));
    return QString::fromLatin1(out);
}

bool verifySecret(const QString& plain, const QString& stored) {
    const QByteArray hash = stored.trimmed().toLatin1();
    // libsodium expects a terminated string within crypto_pwhash_STRBYTES, so the text itself must
    // be at least one byte shorter.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    initSodium();
    const QByteArray bytes = plain.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

bool verifyStoredSecret(const QString& plain, const QString& stored) {
    const bool set = !stored.trimmed().isEmpty();
    // The verification stands before the test of `set`, because && would otherwise skip the slow
    // work when nothing is stored.
    return verifySecret(plain, set ? stored : decoyHash()) && set;
}

QString encipherAccessCode(const QString& code, const QString& key) {
    return text::CryptText(QStringLiteral("E"), key, code.trimmed()).trimmed();
}

QString hashAccessCode(const QString& code, const QString& key) {
    return hashSecret(encipherAccessCode(code, key));
}

} // namespace hospitaldb
