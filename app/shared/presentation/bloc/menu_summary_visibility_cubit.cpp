#include "shared/presentation/bloc/menu_summary_visibility_cubit.h"

#include "shared/presentation/bloc/view_setting_preferences.h"

#include <utility>

namespace kds {

bool MenuSummaryVisibilityCubit::restore() {
    return restore(SharedPreferencesService::instance());
}

bool MenuSummaryVisibilityCubit::restore(const SharedPreferencesService& preferences) {
    return view_settings::readTruth(preferences, preferenceKey).value_or(true);
}

MenuSummaryVisibilityCubit::MenuSummaryVisibilityCubit(bool initial,
                                                       std::shared_ptr<SharedPreferencesService> preferences,
                                                       QObject* parent)
    : Cubit(initial, parent), m_preferences(std::move(preferences)) {}

void MenuSummaryVisibilityCubit::change(bool visible) {
    if (visible == state()) {
        return;
    }
    emit(visible);
    view_settings::writeInBackground(m_preferences, preferenceKey,
                                     SharedPreferencesService::toPreferenceValue(visible));
}

}  // namespace kds
