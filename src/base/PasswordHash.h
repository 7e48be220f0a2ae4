#pragma once

#include <QString>

namespace nv {

// Operator passwords, hint answers and account-set passwords are stored as Argon2id hashes
// (libsodium's crypto_pwhash_str format, "$argon2id$..."), never in clear.
namespace PasswordHash {

// The hash of a secret (an empty secret is hashed too). Empty result only when hashing failed.
QString hash(const QString& secret);
// True when the typed secret matches the stored value. A stored value that is null or
// empty matches only an empty secret (an account set made before passwords were hashed,
// or a template row, lets its operator in with the empty password until it is changed).
bool verify(const QString& stored, const QString& typed);
// Whether a stored value is a hash of this scheme.
bool isHash(const QString& stored);
// Hint answers are compared without regard to case and surrounding blanks.
QString normalizeAnswer(const QString& answer);

}

}
