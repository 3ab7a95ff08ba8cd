#pragma once

#include "core/state/cubit.h"

#include <QString>

#include <functional>

namespace kds {

struct OrderSearchState {
    bool isSearchEnabled = false;
    QString searchText{};

    bool operator==(const OrderSearchState&) const = default;
};

// The board's search: whether the top bar's search field is open, and its text. The top bar
// sends the text already debounced; the grouping section filters the board with it. Starts
// closed and empty at every start.
class OrderSearchCubit final : public Cubit<OrderSearchState> {
    Q_OBJECT
    Q_PROPERTY(bool searchEnabled READ isSearchEnabled NOTIFY stateChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY stateChanged)

public:
    explicit OrderSearchCubit(QObject* parent = nullptr);

    [[nodiscard]] bool isSearchEnabled() const { return state().isSearchEnabled; }
    [[nodiscard]] QString searchText() const { return state().searchText; }

    // The field stays as it is (open or closed).
    Q_INVOKABLE void changeSearchText(const QString& text);
    // The text stays.
    Q_INVOKABLE void enableSearch();
    // Closes the field and empties the text, then calls onClosed (also when it was closed already).
    void disableSearch(const std::function<void()>& onClosed);
    Q_INVOKABLE void disableSearch() { disableSearch({}); }
};

}  // namespace kds
