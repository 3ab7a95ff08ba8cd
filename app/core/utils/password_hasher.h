#pragma once

#include "core/errors/result.h"

#include <QString>

namespace kds {

// Salted password hashes for the offline sign-in: the device can check a password typed
// without a server while storing only a salt and a PBKDF2-HMAC-SHA256 result. Salt and hash
// travel as standard base64 text with padding (24 and 44 characters).
class PasswordHasher {
public:
    PasswordHasher() = delete;

    // Bytes of one hash: a single PBKDF2 block of HMAC-SHA256.
    static constexpr int kHashBytes = 32;
    static constexpr int kSaltBytes = 16;

    // Sixteen bytes from the secure random source, as base64 text. Fails only when the
    // random source cannot deliver.
    [[nodiscard]] static Result<QString> newSalt();

    // PBKDF2-HMAC-SHA256 (one block) of the password's UTF-8 bytes with the decoded salt,
    // as base64. A count below 1 gives the first HMAC round alone. Fails when the salt text
    // is not base64.
    [[nodiscard]] static Result<QString> hash(const QString& password, int iterations, const QString& saltText);

    // Whether the password produces the stored hash. The comparison takes the same time for
    // every hash of the same length, so it does not tell how much of a guess was right.
    // Fails when the stored hash or the salt is not base64.
    [[nodiscard]] static Result<bool> verify(const QString& password, const QString& storedHash, int iterations,
                                             const QString& saltText);
};

}  // namespace kds
