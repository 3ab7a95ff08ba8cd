/*
 * Keeps the sort mode of a ticket's item lines within the two board modes: a mode from the
 * preferences, the constructor or the menu must pass isBoardSortMode before it becomes state.
 * restore only reads, so its result takes effect once it is given to the constructor. A change is
 * emitted first and then handed to the background write under the same key that restore reads.
 */
#include "features/orders/presentation/bloc/order_sort_cubit.h"

#include "shared/presentation/bloc/view_setting_preferences.h"

#include <QVariantMap>

#include <algorithm>
#include <array>
#include <utility>

namespace kds {

namespace {

// Both the membership test and the menu: sortModes walks it front to back, so its order is the
// menu's order.
constexpr std::array kBoardSortModes{OrderSortMode::defaultOrder, OrderSortMode::category};

}  // namespace

bool OrderSortCubit::isBoardSortMode(OrderSortMode mode) {
    return std::ranges::find(kBoardSortModes, mode) != kBoardSortModes.end();
}

OrderSortMode OrderSortCubit::restore(const SharedPreferencesService& preferences) {
    const std::optional<QString> stored = view_settings::readText(preferences, preferenceKey);
    if (!stored)
        return OrderSortMode::defaultOrder;
    const std::optional<OrderSortMode> mode = fromName<OrderSortMode>(QStringView(*stored));
    // A name can parse to a mode the board does not offer, so parsing alone is not enough.
    return mode && isBoardSortMode(*mode) ? *mode : OrderSortMode::defaultOrder;
}

OrderSortCubit::OrderSortCubit(OrderSortMode initial, std::shared_ptr<SharedPreferencesService> preferences,
                               QObject* parent)
    : Cubit(OrderSortState{isBoardSortMode(initial) ? initial : OrderSortMode::defaultOrder}, parent),
      m_preferences(std::move(preferences)) {}

QVariantList OrderSortCubit::sortModes() {
    QVariantList modes;
    for (const OrderSortMode mode : kBoardSortModes)
        modes.append(QVariantMap{{QStringLiteral("name"), enumName(mode)}, {QStringLiteral("label"), enumLabel(mode)}});
    return modes;
}

void OrderSortCubit::changeSortMode(OrderSortMode mode) {
    // Choosing the current mode again neither emits nor writes.
    if (!isBoardSortMode(mode) || mode == state().mode)
        return;
    emit(OrderSortState{mode});
    view_settings::writeInBackground(m_preferences, preferenceKey,
                                     SharedPreferencesService::toPreferenceValue(enumName(mode)));
}

void OrderSortCubit::changeSortMode(const QString& name) {
    if (const std::optional<OrderSortMode> mode = fromName<OrderSortMode>(QStringView(name)))
        changeSortMode(*mode);
}

}  // namespace kds
