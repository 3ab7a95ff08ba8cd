#pragma once

#include "core/services/shared_preferences_service.h"
#include "core/state/cubit.h"

#include <QString>

#include <memory>

namespace kds {

// The ticket text scale: how much larger or smaller than normal the ticket views draw their
// text, always from 0.5 to 1.5 in steps of 0.1 when changed by a step. The board edit bar's
// text size row changes it and the ticket views read it. It starts from the preference
// "ticketTextScale" (1.0 when missing) and writes every change back there.
class TicketTextScaleCubit final : public Cubit<double> {
    Q_OBJECT
    Q_PROPERTY(double scale READ state NOTIFY stateChanged)
    Q_PROPERTY(bool canIncrease READ canIncrease NOTIFY stateChanged)
    Q_PROPERTY(bool canDecrease READ canDecrease NOTIFY stateChanged)

public:
    static inline const QString preferenceKey = QStringLiteral("ticketTextScale");
    static constexpr double minimumScale = 0.5;
    static constexpr double maximumScale = 1.5;
    static constexpr double defaultScale = 1.0;

    // The stored scale clamped to the range; the default when missing or unreadable.
    [[nodiscard]] static double restore();
    [[nodiscard]] static double restore(const SharedPreferencesService& preferences);

    explicit TicketTextScaleCubit(
        double initial,
        std::shared_ptr<SharedPreferencesService> preferences = SharedPreferencesService::sharedInstance(),
        QObject* parent = nullptr);

    // Clamps value to the range; emits and stores it when that differs from the current
    // scale. A value that is not a number is ignored.
    Q_INVOKABLE void change(double value);
    // Moves by whole steps of 0.1 from the step nearest the current scale, within the range.
    Q_INVOKABLE void nudge(int steps);
    Q_INVOKABLE void increase() { nudge(1); }
    Q_INVOKABLE void decrease() { nudge(-1); }
    Q_INVOKABLE void reset() { change(defaultScale); }

    [[nodiscard]] bool canIncrease() const { return state() < maximumScale; }
    [[nodiscard]] bool canDecrease() const { return state() > minimumScale; }

private:
    std::shared_ptr<SharedPreferencesService> m_preferences;
};

}  // namespace kds
