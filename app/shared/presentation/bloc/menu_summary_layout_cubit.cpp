#include "shared/presentation/bloc/menu_summary_layout_cubit.h"

#include "shared/presentation/bloc/view_setting_preferences.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kds {

MenuSummaryLayoutState MenuSummaryLayoutState::copyWith(std::optional<double> newWidth, bool clearWidth) const {
    return MenuSummaryLayoutState{clearWidth ? std::nullopt : newWidth, handleVisible};
}

MenuSummaryLayoutState MenuSummaryLayoutCubit::restore() {
    return restore(SharedPreferencesService::instance());
}

MenuSummaryLayoutState MenuSummaryLayoutCubit::restore(const SharedPreferencesService& preferences) {
    return MenuSummaryLayoutState{view_settings::readReal(preferences, widthKey),
                                  view_settings::readTruth(preferences, handleVisibleKey).value_or(true)};
}

double MenuSummaryLayoutCubit::clampWidth(double requested, double available) {
    const double limit = available * maximumShareOfAvailable;
    if (limit <= minimumWidth) {
        return limit;
    }
    return std::clamp(requested, minimumWidth, limit);
}

MenuSummaryLayoutCubit::MenuSummaryLayoutCubit(MenuSummaryLayoutState initial,
                                               std::shared_ptr<SharedPreferencesService> preferences, QObject* parent)
    : Cubit(std::move(initial), parent), m_preferences(std::move(preferences)) {}

void MenuSummaryLayoutCubit::changeWidth(bool persist, double width) {
    if (!std::isfinite(width)) {
        qCWarning(lcViewSettings) << "Ignored a menu summary width that is not a finite number";
        return;
    }
    if (state().width != width) {
        emit(state().copyWith(width));
    }
    if (persist) {
        view_settings::writeInBackground(m_preferences, widthKey, SharedPreferencesService::toPreferenceValue(width));
    }
}

void MenuSummaryLayoutCubit::resetWidth() {
    if (!state().width) {
        return;
    }
    emit(state().copyWith(std::nullopt, true));
    view_settings::removeInBackground(m_preferences, widthKey);
}

QVariant MenuSummaryLayoutCubit::widthValue() const {
    const std::optional<double> width = state().width;
    return width ? QVariant(*width) : QVariant();
}

}  // namespace kds
