#include "core/services/preferences_encryption_key_store.h"

#include "core/services/shared_preferences_service.h"

namespace kds {

PreferencesEncryptionKeyStore::PreferencesEncryptionKeyStore(std::shared_ptr<SharedPreferencesService> preferences)
    : m_preferences(std::move(preferences)) {}

SharedPreferencesService& PreferencesEncryptionKeyStore::preferences() const {
    return m_preferences ? *m_preferences : SharedPreferencesService::instance();
}

std::optional<QString> PreferencesEncryptionKeyStore::read() {
    return preferences().getValue<QString>(QString::fromLatin1(preferenceKey));
}

QCoro::Task<Result<void>> PreferencesEncryptionKeyStore::write(QString keyText) {
    auto written = co_await preferences().setValue(QString::fromLatin1(preferenceKey), keyText);
    co_return written;
}

}  // namespace kds
