#pragma once

// The current page's columns of cards, as the board's grid draws them (TicketColumnsView.qml).
// A row is a column; its list of cards lives as long as the column does, and every new page
// layout is handed to the lists column by column, so a list that diffs its cards by key keeps
// the delegates of the cards that did not change. Columns are added and removed at the right
// end only; the model is never reset.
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

// One card to draw: its tickets and the height the board packed it into its column with.
struct BoardCardEntry {
    OrderGroupEntity group{};
    double estimatedHeight = 0;
};

// One column's list of cards.
class BoardColumnCards {
public:
    virtual ~BoardColumnCards();
    // The model the column's Repeater draws.
    [[nodiscard]] virtual QObject* model() = 0;
    virtual void setCards(const QList<BoardCardEntry>& cards) = 0;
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

    // Shows these columns, left to right.
    void setColumns(const QList<QList<BoardCardEntry>>& columns);
    [[nodiscard]] BoardColumnCards* column(int index) const;

private:
    BoardColumnCardsFactory m_makeColumn;
    std::vector<std::unique_ptr<BoardColumnCards>> m_columns;
};

}  // namespace kds
