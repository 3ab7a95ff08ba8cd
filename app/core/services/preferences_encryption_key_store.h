#pragma once

// The installation's password-encryption key text, kept in the preference "marlowick_app"
// (a text in the user-only preferences file).

#include "core/utils/encryption_key_store.h"

#include <memory>

namespace kds {

class SharedPreferencesService;

class PreferencesEncryptionKeyStore final : public EncryptionKeyStore {
public:
    static constexpr auto preferenceKey = "marlowick_app";

    // Without a store, the process-wide one (SharedPreferencesService::instance()) at each call.
    explicit PreferencesEncryptionKeyStore(std::shared_ptr<SharedPreferencesService> preferences = nullptr);

    // Throws PreferenceTypeError when the preference holds something other than a text.
    [[nodiscard]] std::optional<QString> read() override;
    QCoro::Task<Result<void>> write(QString keyText) override;

private:
    [[nodiscard]] SharedPreferencesService& preferences() const;

    std::shared_ptr<SharedPreferencesService> m_preferences;
};

}  // namespace kds
