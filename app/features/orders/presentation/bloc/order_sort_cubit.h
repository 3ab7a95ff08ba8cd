#pragma once

#include "core/enums/enums.h"
#include "core/services/shared_preferences_service.h"
#include "core/state/cubit.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace kds {

struct OrderSortState {
    OrderSortMode mode = OrderSortMode::defaultOrder;

    bool operator==(const OrderSortState&) const = default;
};

// How the item lines inside a ticket are ordered: "Default" (ordinal, then id) or "Category"
// (by the menu categories' ordinals). The top bar's sort menu changes it and the item orders
// follow it. It starts from the preference "orderSortMode" and writes every change back there,
// so it is the one board view setting that survives a restart.
class OrderSortCubit final : public Cubit<OrderSortState> {
    Q_OBJECT
    // The mode's stored name, "defaultOrder" or "category".
    Q_PROPERTY(QString sortMode READ sortModeName NOTIFY stateChanged)
    // What the sort menu shows for the mode: "Default" or "Category".
    Q_PROPERTY(QString sortModeLabel READ sortModeLabel NOTIFY stateChanged)
    // The menu's entries in order, each a map with "name" and "label".
    Q_PROPERTY(QVariantList sortModes READ sortModes CONSTANT)

public:
    static inline const QString preferenceKey = QStringLiteral("orderSortMode");

    // The board's two modes; the other sort modes of the enumeration are not offered here.
    [[nodiscard]] static bool isBoardSortMode(OrderSortMode mode);

    // The stored mode; defaultOrder when missing, not a text, or naming no board mode.
    [[nodiscard]] static OrderSortMode restore(const SharedPreferencesService& preferences);

    explicit OrderSortCubit(
        OrderSortMode initial,
        std::shared_ptr<SharedPreferencesService> preferences = SharedPreferencesService::sharedInstance(),
        QObject* parent = nullptr);

    [[nodiscard]] OrderSortMode mode() const { return state().mode; }
    [[nodiscard]] QString sortModeName() const { return enumName(state().mode); }
    [[nodiscard]] QString sortModeLabel() const { return enumLabel(state().mode); }
    [[nodiscard]] static QVariantList sortModes();

    // Emits and stores a board mode that differs from the current one; anything else does nothing.
    void changeSortMode(OrderSortMode mode);
    // By name, for the menu; an unknown name does nothing.
    Q_INVOKABLE void changeSortMode(const QString& name);

private:
    std::shared_ptr<SharedPreferencesService> m_preferences;
};

}  // namespace kds
