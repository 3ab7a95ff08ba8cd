#pragma once

#include "core/errors/result.h"
#include "core/utils/encryption_key_store.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <coroutine>
#include <memory>
#include <vector>

namespace kds {

// Encrypts passwords that must be read back later (the remembered password of the login page
// and the one handed from sign-in to the repository) with a key each installation makes for
// itself on first use and keeps in its EncryptionKeyStore.
//
// The key text is 32 random letters and digits; the key is its base64 decoding, 24 bytes,
// for AES-192 in counter mode over the whole 16-byte counter, with PKCS7 padding. The
// encrypted form is base64(IV) ":" base64(ciphertext), with a fresh random IV each time.
//
// UI thread only. The instance must outlive the operations it has started.
class PasswordEncryptorUtil {
public:
    explicit PasswordEncryptorUtil(std::shared_ptr<EncryptionKeyStore> store);
    PasswordEncryptorUtil(const PasswordEncryptorUtil&) = delete;
    PasswordEncryptorUtil& operator=(const PasswordEncryptorUtil&) = delete;

    static constexpr int kKeyTextLength = 32;
    static constexpr int kKeyBytes = 24;
    static constexpr int kIvBytes = 16;

    // The encrypted form of the password.
    [[nodiscard]] QCoro::Task<Result<QString>> encryptPassword(QString password);
    // The password of an encrypted form. Fails with "Invalid encrypted password format" when
    // the text does not hold exactly one ':', and with its own message for a part that is not
    // base64, an IV that is not 16 bytes, a ciphertext that is not whole blocks, or padding
    // that does not check out (what a form made with another key gives, as a rule).
    [[nodiscard]] QCoro::Task<Result<QString>> decryptPassword(QString encrypted);

private:
    // The raw key bytes. Wrapped because a Task of Result<QByteArray> does not compile with
    // GCC 12: QByteArray converts from nullptr, which sends QCoro's handle check into
    // std::expected's comparison.
    struct Key {
        QByteArray bytes;
    };
    // A key being generated and stored; callers that arrive meanwhile wait for its outcome.
    struct PendingKey {
        std::optional<Result<Key>> outcome;
        std::vector<std::coroutine_handle<>> waiters;
    };
    // Holds a plain pointer and is awaited as a named object: GCC 12 destroys a brace-built
    // awaiter temporary of a co_await expression twice, which a shared_ptr member does not
    // survive.
    struct PendingKeyAwaiter {
        PendingKey* pending;
        [[nodiscard]] bool await_ready() const noexcept { return pending->outcome.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { pending->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    // The installation's key, generated and stored on first use. Two first uses that overlap
    // share one generation: each making its own would leave the forms made with the key
    // that lost the race unreadable.
    [[nodiscard]] QCoro::Task<Result<Key>> getKey();
    [[nodiscard]] QCoro::Task<Result<void>> storeKeyText(QString keyText);

    std::shared_ptr<EncryptionKeyStore> m_store;
    std::shared_ptr<PendingKey> m_pendingKey;
};

}  // namespace kds
