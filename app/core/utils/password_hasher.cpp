#include "core/utils/password_hasher.h"

#include "core/utils/strict_base64.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace kds {

namespace {

constexpr int kHashBytes = PasswordHasher::kHashBytes;

Failure base64Failure() {
    return Failure::unknown(QStringLiteral("Invalid base64 text"));
}

Failure hashingFailure() {
    return Failure::unknown(QStringLiteral("Password hashing failed"));
}

// One PBKDF2-HMAC-SHA256 block. QByteArray::constData() is never null, even when empty,
// which both library calls need for an empty password or salt.
Result<QByteArray> deriveBlock(const QByteArray& password, const QByteArray& salt, int iterations) {
    QByteArray out(kHashBytes, Qt::Uninitialized);
    auto* outData = reinterpret_cast<unsigned char*>(out.data());
    if (iterations >= 1) {
        if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                              reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                              EVP_sha256(), kHashBytes, outData)
            != 1)
            return std::unexpected(hashingFailure());
        return out;
    }
    // The library refuses a count of 0, but a stored record may carry one; such a count
    // means the first round alone, U1 = HMAC(password, salt || INT(1)).
    QByteArray message = salt;
    message.append(QByteArray("\x00\x00\x00\x01", 4));
    unsigned int outLength = 0;
    if (HMAC(EVP_sha256(), password.constData(), int(password.size()),
             reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()), outData, &outLength)
            == nullptr
        || outLength != unsigned(kHashBytes))
        return std::unexpected(hashingFailure());
    return out;
}

// Characters outside Latin-1 become '?', which the strict decoder refuses.
std::optional<QByteArray> decodeText(const QString& text) {
    return decodeBase64Strict(text.toLatin1());
}

}  // namespace

Result<QString> PasswordHasher::newSalt() {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size())) != 1)
        return std::unexpected(Failure::unknown(QStringLiteral("Secure random source failed")));
    return QString::fromLatin1(salt.toBase64());
}

Result<QString> PasswordHasher::hash(const QString& password, int iterations, const QString& saltText) {
    const auto salt = decodeText(saltText);
    if (!salt)
        return std::unexpected(base64Failure());
    const auto block = deriveBlock(password.toUtf8(), *salt, iterations);
    if (!block)
        return std::unexpected(block.error());
    return QString::fromLatin1(block->toBase64());
}

Result<bool> PasswordHasher::verify(const QString& password, const QString& storedHash, int iterations,
                                    const QString& saltText) {
    const auto expected = decodeText(storedHash);
    if (!expected)
        return std::unexpected(base64Failure());
    const auto salt = decodeText(saltText);
    if (!salt)
        return std::unexpected(base64Failure());
    const auto computed = deriveBlock(password.toUtf8(), *salt, iterations);
    if (!computed)
        return std::unexpected(computed.error());
    if (computed->size() != expected->size())
        return false;
    // Visits every byte whatever the contents.
    return CRYPTO_memcmp(computed->constData(), expected->constData(), size_t(computed->size())) == 0;
}

}  // namespace kds
