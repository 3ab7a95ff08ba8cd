#pragma once

#include "core/errors/result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kds {

// Where the installation's password-encryption key text lives. In production that is the
// preference "marlowick_app" (PreferencesEncryptionKeyStore): the text as it is, unsealed,
// in the preferences file that only the user can read, on every platform. Kept behind this
// interface so that tests can hold it in memory.
class EncryptionKeyStore {
public:
    virtual ~EncryptionKeyStore() = default;

    // The stored key text, or none when no key has been made yet.
    [[nodiscard]] virtual std::optional<QString> read() = 0;
    // Stores the key text; completes once it is written.
    virtual QCoro::Task<Result<void>> write(QString keyText) = 0;
};

}  // namespace kds
