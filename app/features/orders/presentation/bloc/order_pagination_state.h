#pragma once

#include "core/enums/enums.h"
#include "features/orders/presentation/helpers/order_column_packing.h"
#include "shared/domain/entities/category_kds_entity.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace kds {

// One line of the menu summary panel: how many of a menu item are still to make.
struct MenuItemTotal {
    bool isWeighted = false;
    QString name{};
    qint64 quantity = 0;

    bool operator==(const MenuItemTotal&) const = default;
};

// The card's lines that count towards the menu totals (as allPagesMenuItemTotals counts them),
// ticket by ticket in the card's order.
void forEachTotalledLine(const OrderGroupEntity& card, const std::optional<CategoryKdsEntity>& category,
                         const std::function<void(const OrderItemEntity&)>& visit);
// The totals by menu name in lower-case order; names equal but for case keep their order.
[[nodiscard]] QList<MenuItemTotal> sortedByLowerCaseName(const QList<MenuItemTotal>& totals);

// The board's cards packed into pages of columns, with the page shown in each mode.
struct OrderPaginationState {
    // The mode of the last run; none before the first.
    std::optional<SelectedCategoryType> activeCategoryType{};
    // The kitchen display category of the last run; none for none.
    std::optional<CategoryKdsEntity> selectedCategoryKds{};
    // The page shown in each mode; each mode keeps its own.
    QMap<SelectedCategoryType, int> pageIndices{};
    QList<OrderPage> pages{};
    // The menu item name the summary panel highlights on the cards.
    std::optional<QString> highlightedMenuItemName{};

    bool operator==(const OrderPaginationState&) const = default;

    // The active mode's page; 0 without one.
    [[nodiscard]] int currentPageIndex() const;
    // The current page's columns, or the last page's when the index lies beyond the pages;
    // empty without pages.
    [[nodiscard]] OrderPage currentPageOrderColumns() const;
    [[nodiscard]] int pageCount() const { return int(pages.size()); }
    [[nodiscard]] bool hasNoPages() const { return pages.isEmpty(); }

    // What is still to make, over every card of every page, by menu name in lower-case order:
    // void-noticed and voided tickets, lines of other stations, done, ready and void-noticed
    // lines and void lines do not count. A name is weighted when any counted line of it is.
    // Set menus count as themselves, not their course lines.
    [[nodiscard]] QList<MenuItemTotal> allPagesMenuItemTotals() const;

    // Whether the grids must redraw: the current page's index or its columns (the same cards in
    // the same columns and order) differ.
    [[nodiscard]] static bool orderBoardChanged(const OrderPaginationState& previous, const OrderPaginationState& next);
};

}  // namespace kds
