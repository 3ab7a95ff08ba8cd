#include "features/orders/presentation/helpers/order_column_packing.h"

#include <algorithm>
#include <vector>

namespace kds {

QList<OrderPage> paginateIntoColumns(const QList<OrderGroupEntity>& cards, int columns, double columnHeight,
                                     const std::function<double(const OrderGroupEntity&)>& heightOf,
                                     CardReadAhead readAhead) {
    const qsizetype columnCount = std::max(columns, 1);
    QList<OrderPage> pages;
    OrderPage page(columnCount);
    std::vector<double> used(static_cast<std::size_t>(columnCount), 0.0);
    qsizetype j = 0;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const OrderGroupEntity& card = cards[i];
        if (readAhead.tickets && i + CardReadAhead::kReadAheadFar < cards.size())
            readAhead.tickets(cards[i + CardReadAhead::kReadAheadFar]);
        if (readAhead.lines && i + CardReadAhead::kReadAheadNear < cards.size())
            readAhead.lines(cards[i + CardReadAhead::kReadAheadNear]);
        const double height = heightOf(card);
        if (!page[j].isEmpty() && used[std::size_t(j)] + kBoardCardGap + height > columnHeight)
            ++j;
        if (j == columnCount) {
            pages.append(page);
            page = OrderPage(columnCount);
            std::ranges::fill(used, 0.0);
            j = 0;
        }
        used[std::size_t(j)] += page[j].isEmpty() ? height : kBoardCardGap + height;
        page[j].append(card);
    }
    if (std::ranges::any_of(page, [](const OrderColumn& column) { return !column.isEmpty(); }))
        pages.append(page);
    return pages;
}

} // namespace kds
