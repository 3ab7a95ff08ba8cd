#include "shared/presentation/bloc/view_setting_preferences.h"

#include "core/state/detached.h"

#include <cmath>
#include <utility>
#include <variant>

namespace kds {

Q_LOGGING_CATEGORY(lcViewSettings, "kds.viewsettings")

namespace view_settings {

namespace {

template <typename T>
std::optional<T> readAs(const SharedPreferencesService& preferences, const QString& key) {
    const std::optional<PreferenceValue> stored = preferences.storedValue(key);
    if (!stored) {
        return std::nullopt;
    }
    if (const T* value = std::get_if<T>(&*stored)) {
        return *value;
    }
    qCWarning(lcViewSettings).noquote() << "The preference" << key
                                        << "holds another kind of value; its default applies";
    return std::nullopt;
}

QCoro::Task<void> write(std::shared_ptr<SharedPreferencesService> preferences, QString key, PreferenceValue value) {
    const auto written = co_await preferences->writeValue(key, std::move(value));
    if (!written) {
        qCDebug(lcViewSettings).noquote() << "The preference" << key << "was not stored";
    }
}

QCoro::Task<void> remove(std::shared_ptr<SharedPreferencesService> preferences, QString key) {
    const auto removed = co_await preferences->remove(key);
    if (!removed) {
        qCDebug(lcViewSettings).noquote() << "The preference" << key << "was not removed";
    }
}

}  // namespace

std::optional<double> readReal(const SharedPreferencesService& preferences, const QString& key) {
    const std::optional<double> value = readAs<double>(preferences, key);
    if (value && !std::isfinite(*value)) {
        qCWarning(lcViewSettings).noquote() << "The preference" << key << "is not a finite number; its default applies";
        return std::nullopt;
    }
    return value;
}

std::optional<bool> readTruth(const SharedPreferencesService& preferences, const QString& key) {
    return readAs<bool>(preferences, key);
}

std::optional<QString> readText(const SharedPreferencesService& preferences, const QString& key) {
    return readAs<QString>(preferences, key);
}

void writeInBackground(std::shared_ptr<SharedPreferencesService> preferences, const QString& key,
                       PreferenceValue value) {
    runDetached(write(std::move(preferences), key, std::move(value)), QStringLiteral("Writing the preference ") + key);
}

void removeInBackground(std::shared_ptr<SharedPreferencesService> preferences, const QString& key) {
    runDetached(remove(std::move(preferences), key), QStringLiteral("Removing the preference ") + key);
}

}  // namespace view_settings
}  // namespace kds
