/*
 * Hashes and checks secrets in libsodium's Argon2id string format, calling sodium_init once,
 * lazily, on the first use by hash or verify.
 */
#include "base/PasswordHash.h"

#include <sodium.h>

namespace nv::PasswordHash {

namespace {

// Moderate cost: about 20 MiB and a few tens of milliseconds per hash on a desktop.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = size_t{19} * 1024 * 1024;

bool ready()
{
    // The static is set once; if initialisation fails it stays false, and from then on hash
    // returns empty and a non-empty stored value never verifies.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

}

QString hash(const QString& secret)
{
    if (!ready())
        return {};
    const QByteArray utf8 = secret.toUtf8();
    // Sized for the library's longest hash string, which it writes NUL-terminated and in plain
    // ASCII.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), utf8.size(), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool verify(const QString& stored, const QString& typed)
{
    if (stored.isEmpty())
        return typed.isEmpty();
    if (!isHash(stored) || !ready())
        return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray t = typed.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), t.constData(), t.size()) == 0;
}

QString normalizeAnswer(const QString& answer)
{
    return answer.trimmed().toCaseFolded();
}

}
