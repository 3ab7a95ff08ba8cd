#pragma once

#include "core/services/shared_preferences_service.h"
#include "core/state/cubit.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace kds {

// The menu summary panel's width (none: the panel's default width) and whether its resize
// handle is shown.
struct MenuSummaryLayoutState {
    std::optional<double> width;
    bool handleVisible = true;

    // The new width is newWidth, or none when clearWidth is set or no width is given; the
    // handle flag stays.
    [[nodiscard]] MenuSummaryLayoutState copyWith(std::optional<double> newWidth = std::nullopt,
                                                  bool clearWidth = false) const;

    bool operator==(const MenuSummaryLayoutState&) const = default;
};

// The layout of the menu summary panel: the width its resize handle set and whether the
// handle is shown. The width starts from the preference "menuSummaryWidth" (the default
// width when missing) and is stored when a drag ends; the handle flag comes from
// "isMenuSummaryHandleVisible" (shown when missing) and is never written here.
class MenuSummaryLayoutCubit final : public Cubit<MenuSummaryLayoutState> {
    Q_OBJECT
    // The chosen width, or undefined for the panel's default width.
    Q_PROPERTY(QVariant width READ widthValue NOTIFY stateChanged)
    Q_PROPERTY(bool hasWidth READ hasWidth NOTIFY stateChanged)
    Q_PROPERTY(bool handleVisible READ handleVisible NOTIFY stateChanged)

public:
    static inline const QString widthKey = QStringLiteral("menuSummaryWidth");
    static inline const QString handleVisibleKey = QStringLiteral("isMenuSummaryHandleVisible");
    static constexpr double minimumWidth = 140.0;
    static constexpr double maximumShareOfAvailable = 0.4;

    // The stored width as it is (the panel clamps what it shows), none when missing or
    // unreadable; the handle shown unless stored otherwise.
    [[nodiscard]] static MenuSummaryLayoutState restore();
    [[nodiscard]] static MenuSummaryLayoutState restore(const SharedPreferencesService& preferences);

    // The width the panel uses for a requested one: at most 40 % of the available width and
    // at least 140, except that when 40 % is 140 or less the panel takes exactly that share.
    [[nodiscard]] static double clampWidth(double requested, double available);

    explicit MenuSummaryLayoutCubit(
        MenuSummaryLayoutState initial,
        std::shared_ptr<SharedPreferencesService> preferences = SharedPreferencesService::sharedInstance(),
        QObject* parent = nullptr);

    // Emits width when it differs from the state's (the default width always differs). With
    // persist it then stores width even when it did not change, since the drag that ends on
    // the width shown must still keep it. A width that is not finite is ignored.
    Q_INVOKABLE void changeWidth(bool persist, double width);
    // Back to the default width, forgetting the stored one; nothing when no width is set.
    Q_INVOKABLE void resetWidth();

    [[nodiscard]] QVariant widthValue() const;
    [[nodiscard]] bool hasWidth() const { return state().width.has_value(); }
    [[nodiscard]] bool handleVisible() const { return state().handleVisible; }

private:
    std::shared_ptr<SharedPreferencesService> m_preferences;
};

}  // namespace kds
