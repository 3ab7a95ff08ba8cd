#pragma once

#include "core/services/shared_preferences_service.h"
#include "core/state/cubit.h"

#include <QString>

#include <memory>

namespace kds {

// Whether the menu summary panel beside the board is shown. The board's toggle flips it; it
// starts from the preference "isMenuSummaryVisible" (shown when missing) and writes every
// change back there.
class MenuSummaryVisibilityCubit final : public Cubit<bool> {
    Q_OBJECT
    Q_PROPERTY(bool visible READ state NOTIFY stateChanged)

public:
    static inline const QString preferenceKey = QStringLiteral("isMenuSummaryVisible");

    // The stored flag; true when missing or unreadable.
    [[nodiscard]] static bool restore();
    [[nodiscard]] static bool restore(const SharedPreferencesService& preferences);

    explicit MenuSummaryVisibilityCubit(
        bool initial,
        std::shared_ptr<SharedPreferencesService> preferences = SharedPreferencesService::sharedInstance(),
        QObject* parent = nullptr);

    Q_INVOKABLE void toggle() { change(!state()); }

private:
    // Emits and stores visible when it differs from the state.
    void change(bool visible);

    std::shared_ptr<SharedPreferencesService> m_preferences;
};

}  // namespace kds
