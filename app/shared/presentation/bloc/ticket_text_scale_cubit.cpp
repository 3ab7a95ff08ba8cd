#include "shared/presentation/bloc/ticket_text_scale_cubit.h"

#include "shared/presentation/bloc/view_setting_preferences.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kds {

namespace {

constexpr double stepSize = 0.1;
constexpr qint64 lastStep = 10;

// Also keeps a scale that is not a number out of the state, where no clamp would catch it.
double clampScale(double value) {
    if (std::isnan(value)) {
        return TicketTextScaleCubit::defaultScale;
    }
    return std::clamp(value, TicketTextScaleCubit::minimumScale, TicketTextScaleCubit::maximumScale);
}

}  // namespace

double TicketTextScaleCubit::restore() {
    return restore(SharedPreferencesService::instance());
}

double TicketTextScaleCubit::restore(const SharedPreferencesService& preferences) {
    return clampScale(view_settings::readReal(preferences, preferenceKey).value_or(defaultScale));
}

TicketTextScaleCubit::TicketTextScaleCubit(double initial, std::shared_ptr<SharedPreferencesService> preferences,
                                           QObject* parent)
    : Cubit(clampScale(initial), parent), m_preferences(std::move(preferences)) {}

void TicketTextScaleCubit::change(double value) {
    if (std::isnan(value)) {
        qCWarning(lcViewSettings) << "Ignored a ticket text scale that is not a number";
        return;
    }
    const double next = clampScale(value);
    if (next == state()) {
        return;
    }
    emit(next);
    view_settings::writeInBackground(m_preferences, preferenceKey, SharedPreferencesService::toPreferenceValue(next));
}

void TicketTextScaleCubit::nudge(int steps) {
    const auto current = static_cast<qint64>(std::llround((state() - minimumScale) / stepSize));
    const qint64 index = std::clamp<qint64>(current + steps, 0, lastStep);
    change(static_cast<double>(index) * stepSize + minimumScale);
}

}  // namespace kds
