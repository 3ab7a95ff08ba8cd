#pragma once

// The current page's columns of cards, as the board's grid draws them (TicketColumnsView.qml).
// A row is a column; its list of cards lives as long as the column does, and every new page
// layout is handed to the lists column by column, so a list that diffs its cards by key keeps
// the delegates of the cards that did not change on the page shown. Columns are added and
// removed at the right end only; the model is never reset.
//
// Roles:
//   cards        the column's list of cards (a model of its own, one row per card)
//   columnIndex  the column's place, 0 at the left

#include "features/orders/domain/entities/order_group_entity.h"

#include <QAbstractListModel>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

namespace kds {

// One column's list of cards.
class BoardColumnCards {
public:
    virtual ~BoardColumnCards();
    // The model the column's Repeater draws.
    [[nodiscard]] virtual QObject* model() = 0;
    // The column's cards, top to bottom, on the page of this index: a card keeps its
    // delegate while it stays on the same page, and a page change makes every card anew (so
    // that the grid's fade-in runs again).
    virtual void setCards(const QList<OrderGroupEntity>& cards, int pageIndex) = 0;
};

using BoardColumnCardsFactory = std::function<std::unique_ptr<BoardColumnCards>()>;

class BoardColumnsModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { CardsRole = Qt::UserRole + 1, ColumnIndexRole };

    explicit BoardColumnsModel(BoardColumnCardsFactory makeColumn, QObject* parent = nullptr);
    ~BoardColumnsModel() override;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Shows these columns of the page of this index, left to right.
    void setColumns(const QList<QList<OrderGroupEntity>>& columns, int pageIndex);
    [[nodiscard]] BoardColumnCards* column(int index) const;

private:
    BoardColumnCardsFactory m_makeColumn;
    std::vector<std::unique_ptr<BoardColumnCards>> m_columns;
};

}  // namespace kds
