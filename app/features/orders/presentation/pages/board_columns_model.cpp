#include "features/orders/presentation/pages/board_columns_model.h"

#include <vector>

namespace kds {

BoardColumnCards::~BoardColumnCards() = default;

BoardColumnsModel::BoardColumnsModel(BoardColumnCardsFactory makeColumn, QObject* parent)
    : QAbstractListModel(parent), m_makeColumn(std::move(makeColumn)) {}

BoardColumnsModel::~BoardColumnsModel() = default;

int BoardColumnsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant BoardColumnsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_columns.size())) {
        return {};
    }
    switch (role) {
    case CardsRole:
        return QVariant::fromValue(m_columns[size_t(index.row())]->model());
    case ColumnIndexRole:
        return index.row();
    default:
        return {};
    }
}

QHash<int, QByteArray> BoardColumnsModel::roleNames() const {
    return {{CardsRole, "cards"}, {ColumnIndexRole, "columnIndex"}};
}

void BoardColumnsModel::setColumns(const QList<QList<OrderGroupEntity>>& columns, int pageIndex) {
    const int shown = int(m_columns.size());
    const int wanted = int(columns.size());
    if (wanted < shown) {
        beginRemoveRows({}, wanted, shown - 1);
        auto gone = std::make_shared<std::vector<std::unique_ptr<BoardColumnCards>>>();
        for (int i = wanted; i < shown; ++i) {
            gone->push_back(std::move(m_columns[size_t(i)]));
        }
        m_columns.resize(size_t(wanted));
        endRemoveRows();
        // The removed columns' delegates go on the next turn of the event loop; their lists
        // must outlive them.
        QMetaObject::invokeMethod(
            this, [gone] {}, Qt::QueuedConnection);
    }
    for (int i = 0; i < std::min(shown, wanted); ++i) {
        m_columns[size_t(i)]->setCards(columns[i], pageIndex);
    }
    if (wanted > shown) {
        // New columns come empty and get their cards once their delegates are there: a card
        // is then made as its row goes in, so the pacing of new cards sees what they cost.
        // Filled first, a whole page's first cards would be made with the columns, outside it.
        beginInsertRows({}, shown, wanted - 1);
        for (int i = shown; i < wanted; ++i) {
            m_columns.push_back(m_makeColumn());
        }
        endInsertRows();
        for (int i = shown; i < wanted; ++i) {
            m_columns[size_t(i)]->setCards(columns[i], pageIndex);
        }
    }
}

BoardColumnCards* BoardColumnsModel::column(int index) const {
    return index >= 0 && index < int(m_columns.size()) ? m_columns[size_t(index)].get() : nullptr;
}

}  // namespace kds
