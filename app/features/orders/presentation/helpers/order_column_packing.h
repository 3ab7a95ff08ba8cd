#pragma once

// Packing board cards into pages of columns of a fixed height.

#include <QList>

#include <functional>
#include <vector>

#include "features/orders/domain/entities/order_group_entity.h"

namespace kds {

// A column of cards, top to bottom; a page is a list of exactly as many columns as its run had.
using OrderColumn = QList<OrderGroupEntity>;
using OrderPage = QList<OrderColumn>;

// The gap between two cards of a column, and between two columns.
inline constexpr double kBoardCardGap = 6.0;

// What a run may ask for before it reads the cards ahead of the one it estimates: tickets for the
// card kReadAheadFar places on, lines for the one kReadAheadNear places on. Either may be left out.
struct CardReadAhead {
    static constexpr qsizetype kReadAheadFar = 8;
    static constexpr qsizetype kReadAheadNear = 4;
    void (*tickets)(const OrderGroupEntity& card) = nullptr;
    void (*lines)(const OrderGroupEntity& card) = nullptr;

    // Asks for the cards ahead, before cards[i] is estimated.
    void before(const QList<OrderGroupEntity>& cards, qsizetype i) const;
};

// Greedy and in order: a card goes below the previous one while the column (gaps included)
// stays within columnHeight, else it starts the next column, and a page is closed when a card
// does not fit its last column. A card never moves back to an earlier column, and a card taller
// than a column fills an empty one alone. A column count below 1 counts as 1.
[[nodiscard]] QList<OrderPage> paginateIntoColumns(const QList<OrderGroupEntity>& cards, int columns,
                                                   double columnHeight,
                                                   const std::function<double(const OrderGroupEntity&)>& heightOf,
                                                   CardReadAhead readAhead = {});

// Where paginateIntoColumns puts each card, from the cards' heights in order.
struct CardPlace {
    qsizetype page = 0;
    qsizetype column = 0;

    bool operator==(const CardPlace&) const = default;
};
[[nodiscard]] std::vector<CardPlace> placeIntoColumns(const std::vector<double>& heights, int columns,
                                                      double columnHeight);
// Where each page's cards start in the cards placed, and after the last page the card count.
[[nodiscard]] std::vector<qsizetype> pageStarts(const std::vector<CardPlace>& places);
// The page of cards [first, last), each in the column places gives it; columns columns (at least 1).
[[nodiscard]] OrderPage pageOfPlaces(const QList<OrderGroupEntity>& cards, const std::vector<CardPlace>& places,
                                     qsizetype first, qsizetype last, int columns);

}  // namespace kds
