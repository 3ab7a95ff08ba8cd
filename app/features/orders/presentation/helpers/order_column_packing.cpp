/*
 * Packing runs in steps: each card's height is estimated once, placeIntoColumns turns the heights
 * into page and column numbers, pageStarts cuts those into runs, and pageOfPlaces copies each
 * run's cards into its columns. The steps are joined only by position, so heights, places and
 * cards must keep the same order and length.
 */
#include "features/orders/presentation/helpers/order_column_packing.h"

#include <algorithm>

namespace kds {

// Card 12 has its tickets asked for at i = 4 and its lines at i = 8; near the end of the list
// nothing is asked for.
void CardReadAhead::before(const QList<OrderGroupEntity>& cards, qsizetype i) const {
    if (tickets && i + kReadAheadFar < cards.size())
        tickets(cards[i + kReadAheadFar]);
    if (lines && i + kReadAheadNear < cards.size())
        lines(cards[i + kReadAheadNear]);
}

std::vector<CardPlace> placeIntoColumns(const std::vector<double>& heights, int columns, double columnHeight) {
    const qsizetype columnCount = std::max(columns, 1);
    std::vector<CardPlace> places;
    places.reserve(heights.size());
    CardPlace at;
    double used = 0.0;
    bool columnEmpty = true;
    for (const double height : heights) {
        // With a column height of 100, heights 40, 50 and 30 fill 40, then 96, then would reach
        // 132, so the third opens the next column. The empty-column test keeps an over-tall card
        // from skipping a column.
        if (!columnEmpty && used + kBoardCardGap + height > columnHeight) {
            ++at.column;
            used = 0.0;
            columnEmpty = true;
        }
        if (at.column == columnCount) {
            ++at.page;
            at.column = 0;
        }
        used += columnEmpty ? height : kBoardCardGap + height;
        columnEmpty = false;
        places.push_back(at);
    }
    return places;
}

std::vector<qsizetype> pageStarts(const std::vector<CardPlace>& places) {
    std::vector<qsizetype> starts;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (i == 0 || places[i].page != places[i - 1].page)
            starts.push_back(qsizetype(i));
    }
    // This gives the last page its end. Without cards it is the only entry, so no page is built.
    starts.push_back(qsizetype(places.size()));
    return starts;
}

OrderPage pageOfPlaces(const QList<OrderGroupEntity>& cards, const std::vector<CardPlace>& places, qsizetype first,
                       qsizetype last, int columns) {
    OrderPage page(std::max(columns, 1));
    for (qsizetype i = first; i < last; ++i)
        page[places[std::size_t(i)].column].append(cards[i]);
    return page;
}

QList<OrderPage> paginateIntoColumns(const QList<OrderGroupEntity>& cards, int columns, double columnHeight,
                                     const std::function<double(const OrderGroupEntity&)>& heightOf,
                                     CardReadAhead readAhead) {
    std::vector<double> heights;
    heights.reserve(std::size_t(cards.size()));
    for (qsizetype i = 0; i < cards.size(); ++i) {
        readAhead.before(cards, i);
        heights.push_back(heightOf(cards[i]));
    }
    const std::vector<CardPlace> places = placeIntoColumns(heights, columns, columnHeight);
    const std::vector<qsizetype> starts = pageStarts(places);
    QList<OrderPage> pages;
    pages.reserve(qsizetype(starts.size()) - 1);
    for (std::size_t p = 0; p + 1 < starts.size(); ++p)
        pages.append(pageOfPlaces(cards, places, starts[p], starts[p + 1], columns));
    return pages;
}

}  // namespace kds
