/*
 * Builds shown boards and the two ALL selections they start with. Both fresh and copyWith end in
 * the one constructor, which stamps the build with the next number of a process-wide counter;
 * equality reads that number alone.
 */
#include "features/orders/presentation/bloc/order_state.h"

#include <atomic>
#include <utility>

namespace kds {

namespace {

// The first call returns 1. The atomic increment keeps boards built on different threads from
// sharing a number.
quint64 nextBoardSerial() {
    static std::atomic<quint64> serial{0};
    return ++serial;
}

}  // namespace

// Built on the first call and kept until the process ends, so callers may hold the reference.
const PrinterGroupEntity& allPrinterGroups() {
    static const PrinterGroupEntity entry{.name = QStringLiteral("ALL")};
    return entry;
}

const CategoryKdsEntity& allCategoriesKds() {
    static const CategoryKdsEntity entry{.branchId = QString(), .name = QStringLiteral("ALL")};
    return entry;
}

// Only this constructor draws a serial: a plain copy of a board keeps its number and equals the
// original.
OrderLoaded::OrderLoaded(SelectedCategoryType categoryType, std::optional<PrinterGroupEntity> selectedPrinterGroup,
                         std::optional<CategoryKdsEntity> selectedCategoryKds, QList<OrderEntity> loadedInitialOrders,
                         QList<OrderEntity> loadedInitialRecentOrders, QList<OrderEntity> loadedInitialHoldOrders,
                         DateTime builtAt)
    : m_categoryType(categoryType),
      m_selectedPrinterGroup(std::move(selectedPrinterGroup)),
      m_selectedCategoryKds(std::move(selectedCategoryKds)),
      m_current(std::move(loadedInitialOrders)),
      m_recent(std::move(loadedInitialRecentOrders)),
      m_hold(std::move(loadedInitialHoldOrders)),
      m_builtAt(builtAt),
      m_serial(nextBoardSerial()) {}

OrderLoaded OrderLoaded::fresh(QList<OrderEntity> current, QList<OrderEntity> recent, QList<OrderEntity> hold,
                               DateTime builtAt) {
    return OrderLoaded(SelectedCategoryType::currentOrders, allPrinterGroups(), allCategoriesKds(), std::move(current),
                       std::move(recent), std::move(hold), builtAt);
}

// An absent list keeps the old one, while an empty list clears it. Hold comes before recent here,
// but after it in the constructor.
OrderLoaded OrderLoaded::copyWith(DateTime builtAt, std::optional<QList<OrderEntity>> current,
                                  std::optional<QList<OrderEntity>> hold,
                                  std::optional<QList<OrderEntity>> recent) const {
    return OrderLoaded(m_categoryType, m_selectedPrinterGroup, m_selectedCategoryKds,
                       current ? std::move(*current) : m_current, recent ? std::move(*recent) : m_recent,
                       hold ? std::move(*hold) : m_hold, builtAt);
}

}  // namespace kds
