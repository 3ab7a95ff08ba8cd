/*
 * Keeps the search field's open flag and its text in one state, replaced whole at each call, with
 * the untouched half carried over except on closing.
 */
#include "features/orders/presentation/bloc/order_search_cubit.h"

namespace kds {

OrderSearchCubit::OrderSearchCubit(QObject* parent) : Cubit(OrderSearchState{}, parent) {}

void OrderSearchCubit::changeSearchText(const QString& text) {
    emit(OrderSearchState{.isSearchEnabled = state().isSearchEnabled, .searchText = text});
}

void OrderSearchCubit::enableSearch() {
    emit(OrderSearchState{.isSearchEnabled = true, .searchText = state().searchText});
}

void OrderSearchCubit::disableSearch(const std::function<void()>& onClosed) {
    emit(OrderSearchState{});
    // Called after the emit, so the callback finds the search already closed.
    if (onClosed)
        onClosed();
}

}  // namespace kds
