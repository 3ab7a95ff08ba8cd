#pragma once

// The three states of the kitchen board: loading, a shown board, and a failed fetch with
// nothing to show. Every view of the board reads one of these from OrderBloc.

#include "core/enums/enums.h"
#include "core/errors/failures.h"
#include "core/time/date_time.h"
#include "features/orders/domain/entities/order_entity.h"
#include "shared/domain/entities/category_kds_entity.h"
#include "shared/domain/entities/printer_group_entity.h"

#include <QList>

#include <optional>
#include <variant>

namespace kds {

// The all-printer-groups and all-categories entries a fresh board starts with: named
// "ALL", every other text empty. The board rules test the name.
[[nodiscard]] const PrinterGroupEntity& allPrinterGroups();
[[nodiscard]] const CategoryKdsEntity& allCategoriesKds();

// The initial state, the state while a fetch that shows its progress runs, and the state
// after the session ended. All values are equal.
struct OrderLoading {
    bool operator==(const OrderLoading&) const = default;
};

// A shown board: the mode, the selections made with it, and its current, recent and held
// tickets.
//
// Every board is built once and never changed. Each build takes a new serial, and two
// boards are equal only when they are the same build: equal lists built twice still make
// two boards, so every board a handler emits is published (where the board must not be
// republished the bloc compares the lists itself), and comparing two boards never walks
// their lists.
class OrderLoaded {
public:
    OrderLoaded(SelectedCategoryType categoryType, std::optional<PrinterGroupEntity> selectedPrinterGroup,
                std::optional<CategoryKdsEntity> selectedCategoryKds, QList<OrderEntity> loadedInitialOrders,
                QList<OrderEntity> loadedInitialRecentOrders, QList<OrderEntity> loadedInitialHoldOrders,
                DateTime builtAt);

    // A fresh board in the current-orders mode with the all-entries as selections.
    [[nodiscard]] static OrderLoaded fresh(QList<OrderEntity> current, QList<OrderEntity> recent,
                                           QList<OrderEntity> hold, DateTime builtAt);

    [[nodiscard]] SelectedCategoryType categoryType() const { return m_categoryType; }
    [[nodiscard]] const std::optional<PrinterGroupEntity>& selectedPrinterGroup() const {
        return m_selectedPrinterGroup;
    }
    [[nodiscard]] const std::optional<CategoryKdsEntity>& selectedCategoryKds() const { return m_selectedCategoryKds; }
    // The current (active) tickets.
    [[nodiscard]] const QList<OrderEntity>& loadedInitialOrders() const { return m_current; }
    // The recent (finished) tickets.
    [[nodiscard]] const QList<OrderEntity>& loadedInitialRecentOrders() const { return m_recent; }
    // The held tickets.
    [[nodiscard]] const QList<OrderEntity>& loadedInitialHoldOrders() const { return m_hold; }
    // When it was built, as a local time.
    [[nodiscard]] const DateTime& builtAt() const { return m_builtAt; }
    // Unique to this build within the process.
    [[nodiscard]] quint64 serial() const { return m_serial; }

    // A new build with the given lists in place of the old ones, the mode and selections
    // kept, built at builtAt.
    [[nodiscard]] OrderLoaded copyWith(DateTime builtAt, std::optional<QList<OrderEntity>> current = std::nullopt,
                                       std::optional<QList<OrderEntity>> hold = std::nullopt,
                                       std::optional<QList<OrderEntity>> recent = std::nullopt) const;

    [[nodiscard]] bool operator==(const OrderLoaded& other) const { return m_serial == other.m_serial; }

private:
    SelectedCategoryType m_categoryType;
    std::optional<PrinterGroupEntity> m_selectedPrinterGroup;
    std::optional<CategoryKdsEntity> m_selectedCategoryKds;
    QList<OrderEntity> m_current;
    QList<OrderEntity> m_recent;
    QList<OrderEntity> m_hold;
    DateTime m_builtAt;
    quint64 m_serial;
};

// A fetch failed while no board could be shown.
struct OrderFailure {
    static inline const QString kFetchFailedMessage = QStringLiteral("Failed to fetch current and recent orders.");

    // Always a ServerFailure; the only one ever stored carries kFetchFailedMessage.
    [[nodiscard]] Failure failure() const { return Failure::server(message); }

    QString message = kFetchFailedMessage;

    bool operator==(const OrderFailure&) const = default;
};

using OrderState = std::variant<OrderLoading, OrderLoaded, OrderFailure>;

// The shown board, or null. Valid while state lives, so never of a temporary state.
[[nodiscard]] inline const OrderLoaded* loadedBoard(const OrderState& state) {
    return std::get_if<OrderLoaded>(&state);
}
const OrderLoaded* loadedBoard(const OrderState&& state) = delete;

}  // namespace kds
