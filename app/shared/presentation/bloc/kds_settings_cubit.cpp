#include "shared/presentation/bloc/kds_settings_cubit.h"

#include "shared/presentation/bloc/view_setting_preferences.h"

#include <utility>

namespace kds {

namespace {

QVariant toVariant(const std::optional<bool>& value) {
    return value ? QVariant(*value) : QVariant();
}

}  // namespace

KdsSettingsState KdsSettingsState::copyWith(std::optional<bool> newShowService,
                                            std::optional<bool> newShowDetailButton) const {
    return KdsSettingsState{newShowService ? newShowService : showService,
                            newShowDetailButton ? newShowDetailButton : showDetailButton};
}

KdsSettingsState KdsSettingsCubit::restore() {
    return restore(SharedPreferencesService::instance());
}

KdsSettingsState KdsSettingsCubit::restore(const SharedPreferencesService& preferences) {
    return KdsSettingsState{view_settings::readTruth(preferences, showServiceKey),
                            view_settings::readTruth(preferences, showDetailButtonKey)};
}

KdsSettingsCubit::KdsSettingsCubit(KdsSettingsState initial, std::shared_ptr<SharedPreferencesService> preferences,
                                   QObject* parent)
    : Cubit(std::move(initial), parent), m_preferences(std::move(preferences)) {}

void KdsSettingsCubit::setShowService(bool value) {
    if (state().showService == value) {
        return;
    }
    emit(state().copyWith(value));
    view_settings::writeInBackground(m_preferences, showServiceKey, SharedPreferencesService::toPreferenceValue(value));
}

void KdsSettingsCubit::setShowDetailButton(bool value) {
    if (state().showDetailButton == value) {
        return;
    }
    emit(state().copyWith(std::nullopt, value));
    view_settings::writeInBackground(m_preferences, showDetailButtonKey,
                                     SharedPreferencesService::toPreferenceValue(value));
}

bool KdsSettingsCubit::hasOverrides() const {
    const KdsSettingsState current = state();
    return current.showService.has_value() || current.showDetailButton.has_value();
}

QCoro::Task<void> KdsSettingsCubit::clearOverrides() {
    if (!hasOverrides()) {
        co_return;
    }
    emit(KdsSettingsState{});
    // Nothing below touches the holder, which may be gone once a removal has been awaited.
    const std::shared_ptr<SharedPreferencesService> preferences = m_preferences;
    const QString serviceKey = showServiceKey;
    const QString detailButtonKey = showDetailButtonKey;
    const auto serviceRemoved = co_await preferences->remove(serviceKey);
    if (!serviceRemoved) {
        qCDebug(lcViewSettings).noquote() << "The preference" << serviceKey << "was not removed";
    }
    const auto detailButtonRemoved = co_await preferences->remove(detailButtonKey);
    if (!detailButtonRemoved) {
        qCDebug(lcViewSettings).noquote() << "The preference" << detailButtonKey << "was not removed";
    }
}

QVariant KdsSettingsCubit::showServiceValue() const {
    return toVariant(state().showService);
}

QVariant KdsSettingsCubit::showDetailButtonValue() const {
    return toVariant(state().showDetailButton);
}

}  // namespace kds
