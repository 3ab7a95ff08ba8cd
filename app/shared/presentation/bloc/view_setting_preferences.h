#pragma once

// How the view-setting holders read and write their preferences.
//
// Reads never throw: a key that is missing, or holds another kind of value than the holder
// expects (left by an older build, or edited by hand), gives none, and the holder falls back
// to its default. Writes are started and not waited for, in the order of the calls; a write
// that fails is logged by the store and leaves the emitted state as it is, so the value is
// simply missing at the next start.

#include "core/services/shared_preferences_service.h"

#include <QLoggingCategory>
#include <QString>

#include <memory>
#include <optional>

namespace kds {

Q_DECLARE_LOGGING_CATEGORY(lcViewSettings)

namespace view_settings {

// A real number, none when missing, of another kind, or not finite.
[[nodiscard]] std::optional<double> readReal(const SharedPreferencesService& preferences, const QString& key);
// A truth value, none when missing or of another kind.
[[nodiscard]] std::optional<bool> readTruth(const SharedPreferencesService& preferences, const QString& key);
// A text, none when missing or of another kind.
[[nodiscard]] std::optional<QString> readText(const SharedPreferencesService& preferences, const QString& key);

void writeInBackground(std::shared_ptr<SharedPreferencesService> preferences, const QString& key,
                       PreferenceValue value);
void removeInBackground(std::shared_ptr<SharedPreferencesService> preferences, const QString& key);

}  // namespace view_settings
}  // namespace kds
