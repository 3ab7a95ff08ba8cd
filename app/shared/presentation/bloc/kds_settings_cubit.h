#pragma once

#include "core/services/shared_preferences_service.h"
#include "core/state/cubit.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace kds {

// This device's overrides of two display flags of the kitchen configuration. None means
// the configuration's own flag applies.
struct KdsSettingsState {
    std::optional<bool> showService;
    std::optional<bool> showDetailButton;

    // Replaces the values given. It cannot put a value back to none: the empty state does.
    [[nodiscard]] KdsSettingsState copyWith(std::optional<bool> newShowService = std::nullopt,
                                            std::optional<bool> newShowDetailButton = std::nullopt) const;

    bool operator==(const KdsSettingsState&) const = default;
};

// The display overrides the settings dialog shows and sets: whether tickets show the service
// name and whether they carry a detail button. It starts from the preferences
// "KDS_SHOW_SERVICE" and "KDS_SHOW_DETAIL_BUTTON" and writes every change back there, so the
// overrides survive restarts and sign-outs. A null property (undefined in QML) follows the
// kitchen configuration.
class KdsSettingsCubit final : public Cubit<KdsSettingsState> {
    Q_OBJECT
    // true, false, or undefined when the configuration decides.
    Q_PROPERTY(QVariant showService READ showServiceValue NOTIFY stateChanged)
    Q_PROPERTY(QVariant showDetailButton READ showDetailButtonValue NOTIFY stateChanged)
    Q_PROPERTY(bool hasOverrides READ hasOverrides NOTIFY stateChanged)

public:
    static inline const QString showServiceKey = QStringLiteral("KDS_SHOW_SERVICE");
    static inline const QString showDetailButtonKey = QStringLiteral("KDS_SHOW_DETAIL_BUTTON");

    // The first state from the preferences; a missing or unreadable key gives none.
    [[nodiscard]] static KdsSettingsState restore();
    [[nodiscard]] static KdsSettingsState restore(const SharedPreferencesService& preferences);

    explicit KdsSettingsCubit(
        KdsSettingsState initial,
        std::shared_ptr<SharedPreferencesService> preferences = SharedPreferencesService::sharedInstance(),
        QObject* parent = nullptr);

    // Each emits and stores the value when it differs from the current one (none differs
    // from both); otherwise nothing, not even a write.
    Q_INVOKABLE void setShowService(bool value);
    Q_INVOKABLE void setShowDetailButton(bool value);

    [[nodiscard]] bool hasOverrides() const;

    // Back to following the configuration: emits the empty state, then removes both keys,
    // one after the other. Nothing at all when there is no override.
    QCoro::Task<void> clearOverrides();

    [[nodiscard]] QVariant showServiceValue() const;
    [[nodiscard]] QVariant showDetailButtonValue() const;

private:
    std::shared_ptr<SharedPreferencesService> m_preferences;
};

}  // namespace kds
