#pragma once

#include "core/errors/result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kds {

// Where the installation's password-encryption key text lives: the preference
// "marlowick_app" in production. Kept behind this interface so that the store can seal the
// text with the platform's per-user data protection where there is one (on Linux it stays in
// the user-only preferences file), and so tests can hold it in memory.
class EncryptionKeyStore {
public:
    virtual ~EncryptionKeyStore() = default;

    // The stored key text, or none when no key has been made yet.
    [[nodiscard]] virtual std::optional<QString> read() = 0;
    // Stores the key text; completes once it is written.
    virtual QCoro::Task<Result<void>> write(QString keyText) = 0;
};

} // namespace kds
