#include "core/utils/password_encryptor_util.h"

#include "core/utils/strict_base64.h"

#include <QStringDecoder>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <utility>

namespace kds {

namespace {

constexpr int kBlockBytes = 16;

Failure failure(const char* message) {
    return Failure::unknown(QString::fromLatin1(message));
}

bool fillRandom(QByteArray& bytes) {
    return RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size())) == 1;
}

// 32 characters drawn uniformly from the 62 letters and digits. Bytes of 248 and above are
// thrown away, since 256 is not a multiple of 62 and taking them would favour the first
// eight characters.
Result<QString> newKeyText() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr int kAlphabetSize = 62;
    constexpr int kLimit = 256 - 256 % kAlphabetSize;
    QString text;
    text.reserve(PasswordEncryptorUtil::kKeyTextLength);
    QByteArray random(64, Qt::Uninitialized);
    while (text.size() < PasswordEncryptorUtil::kKeyTextLength) {
        if (!fillRandom(random))
            return std::unexpected(failure("Secure random source failed"));
        for (const char c : std::as_const(random)) {
            const int value = static_cast<unsigned char>(c);
            if (value >= kLimit)
                continue;
            text.append(QLatin1Char(kAlphabet[value % kAlphabetSize]));
            if (text.size() == PasswordEncryptorUtil::kKeyTextLength)
                break;
        }
    }
    return text;
}

Result<QByteArray> keyFromText(const QString& keyText) {
    const auto key = decodeBase64Strict(keyText.toLatin1());
    if (!key)
        return std::unexpected(failure("Invalid base64 text in the encryption key"));
    if (key->size() != PasswordEncryptorUtil::kKeyBytes)
        return std::unexpected(failure("Invalid encryption key length"));
    return *key;
}

// AES-192 in counter mode; the same operation encrypts and decrypts. OpenSSL counts over the
// whole 16-byte block as one big-endian number.
std::optional<QByteArray> aes192Ctr(const QByteArray& key, const QByteArray& iv, const QByteArray& input) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        return std::nullopt;
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_192_ctr(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(iv.constData()))
        != 1)
        return std::nullopt;
    QByteArray output(input.size(), Qt::Uninitialized);
    int written = 0;
    if (EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(output.data()), &written,
                          reinterpret_cast<const unsigned char*>(input.constData()), int(input.size()))
        != 1)
        return std::nullopt;
    int finalWritten = 0;
    if (EVP_EncryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(output.data()) + written, &finalWritten)
        != 1)
        return std::nullopt;
    if (written + finalWritten != input.size())
        return std::nullopt;
    return output;
}

QByteArray addPadding(QByteArray bytes) {
    const int count = kBlockBytes - int(bytes.size() % kBlockBytes);
    bytes.append(count, char(count));
    return bytes;
}

std::optional<QByteArray> removePadding(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() % kBlockBytes != 0)
        return std::nullopt;
    const int count = static_cast<unsigned char>(bytes.back());
    if (count < 1 || count > kBlockBytes)
        return std::nullopt;
    for (qsizetype i = bytes.size() - count; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) != count)
            return std::nullopt;
    return bytes.first(bytes.size() - count);
}

}  // namespace

PasswordEncryptorUtil::PasswordEncryptorUtil(std::shared_ptr<EncryptionKeyStore> store) : m_store(std::move(store)) {}

// The store may throw (the preferences raise what the platform raises); nothing of that
// leaves this class.
QCoro::Task<Result<void>> PasswordEncryptorUtil::storeKeyText(QString keyText) {
    try {
        auto written = co_await m_store->write(std::move(keyText));
        co_return written;
    } catch (...) {
        co_return std::unexpected(failure("Could not store the encryption key"));
    }
}

QCoro::Task<Result<PasswordEncryptorUtil::Key>> PasswordEncryptorUtil::getKey() {
    if (m_pendingKey) {
        const auto pending = m_pendingKey;
        PendingKeyAwaiter awaiter{pending.get()};
        co_await awaiter;
        co_return std::as_const(*pending->outcome);
    }

    std::optional<QString> stored;
    try {
        stored = m_store->read();
    } catch (...) {
        co_return std::unexpected(failure("Could not read the encryption key"));
    }
    if (stored) {
        auto key = keyFromText(*stored);
        if (!key)
            co_return std::unexpected(key.error());
        co_return Key{*key};
    }

    auto pending = std::make_shared<PendingKey>();
    m_pendingKey = pending;
    Result<Key> outcome = std::unexpected(failure("Secure random source failed"));
    const auto keyText = newKeyText();
    if (keyText) {
        auto written = co_await storeKeyText(*keyText);
        if (written) {
            const auto key = keyFromText(*keyText);
            outcome = key ? Result<Key>(Key{*key}) : Result<Key>(std::unexpected(key.error()));
        } else {
            outcome = std::unexpected(written.error());
        }
    }
    // A failed write is shared too, and the next use starts afresh: a key that was never
    // stored must not encrypt anything.
    pending->outcome = outcome;
    m_pendingKey.reset();
    const auto waiters = std::move(pending->waiters);
    for (const auto waiter : waiters)
        waiter.resume();
    co_return outcome;
}

QCoro::Task<Result<QString>> PasswordEncryptorUtil::encryptPassword(QString password) {
    const auto key = co_await getKey();
    if (!key)
        co_return std::unexpected(key.error());

    QByteArray iv(kIvBytes, Qt::Uninitialized);
    if (!fillRandom(iv))
        co_return std::unexpected(failure("Secure random source failed"));
    const auto ciphertext = aes192Ctr(key->bytes, iv, addPadding(password.toUtf8()));
    if (!ciphertext)
        co_return std::unexpected(failure("Encryption failed"));
    co_return QString::fromLatin1(iv.toBase64() + ':' + ciphertext->toBase64());
}

QCoro::Task<Result<QString>> PasswordEncryptorUtil::decryptPassword(QString encrypted) {
    const auto key = co_await getKey();
    if (!key)
        co_return std::unexpected(key.error());

    const auto parts = encrypted.split(QLatin1Char(':'));
    if (parts.size() != 2)
        co_return std::unexpected(failure("Invalid encrypted password format"));
    const auto iv = decodeBase64Strict(parts[0].toLatin1());
    if (!iv)
        co_return std::unexpected(failure("Invalid base64 text in the initialisation vector"));
    if (iv->size() != kIvBytes)
        co_return std::unexpected(failure("Invalid initialisation vector length"));
    const auto ciphertext = decodeBase64Strict(parts[1].toLatin1());
    if (!ciphertext)
        co_return std::unexpected(failure("Invalid base64 text in the ciphertext"));
    if (ciphertext->isEmpty() || ciphertext->size() % kBlockBytes != 0)
        co_return std::unexpected(failure("Invalid ciphertext length"));

    const auto padded = aes192Ctr(key->bytes, *iv, *ciphertext);
    if (!padded)
        co_return std::unexpected(failure("Decryption failed"));
    const auto plain = removePadding(*padded);
    if (!plain)
        co_return std::unexpected(failure("Invalid padding"));
    // A form made with another key can pass the padding check by chance; its bytes are then
    // almost never valid UTF-8.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString password = decoder.decode(*plain);
    if (decoder.hasError())
        co_return std::unexpected(failure("Decrypted password is not valid UTF-8"));
    co_return password;
}

}  // namespace kds
