#include "features/orders/presentation/pages/board_columns_model.h"

#include "features/orders/presentation/pages/board_section_pipeline.h"

#include <vector>

namespace kds {

BoardColumnCards::~BoardColumnCards() = default;

namespace {

class CardKeyListModel final : public QAbstractListModel {
public:
    enum Role { CardRole = Qt::UserRole + 1, CardKeyRole, EstimatedHeightRole };

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_rows.size()) {
            return {};
        }
        switch (role) {
        case CardRole:
            return QVariant::fromValue<QObject*>(nullptr);
        case CardKeyRole:
            return m_rows[index.row()].first;
        case EstimatedHeightRole:
            return m_rows[index.row()].second;
        default:
            return {};
        }
    }
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override {
        return {{CardRole, "card"}, {CardKeyRole, "cardKey"}, {EstimatedHeightRole, "estimatedHeight"}};
    }
    void setRows(QList<std::pair<QString, double>> rows) {
        if (rows == m_rows) {
            return;
        }
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

private:
    QList<std::pair<QString, double>> m_rows;
};

class CardKeyColumn final : public BoardColumnCards {
public:
    QObject* model() override { return &m_model; }
    void setCards(const QList<BoardCardEntry>& cards) override {
        QList<std::pair<QString, double>> rows;
        rows.reserve(cards.size());
        for (const BoardCardEntry& card : cards) {
            rows.append({boardCardKey(card.group), card.estimatedHeight});
        }
        m_model.setRows(std::move(rows));
    }

private:
    CardKeyListModel m_model;
};

}  // namespace

BoardColumnCardsFactory cardKeyColumns() {
    return [] { return std::make_unique<CardKeyColumn>(); };
}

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

void BoardColumnsModel::setColumns(const QList<QList<BoardCardEntry>>& columns) {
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
        QMetaObject::invokeMethod(this, [gone] {}, Qt::QueuedConnection);
    }
    for (int i = 0; i < std::min(shown, wanted); ++i) {
        m_columns[size_t(i)]->setCards(columns[i]);
    }
    if (wanted > shown) {
        beginInsertRows({}, shown, wanted - 1);
        for (int i = shown; i < wanted; ++i) {
            std::unique_ptr<BoardColumnCards> column = m_makeColumn();
            column->setCards(columns[i]);
            m_columns.push_back(std::move(column));
        }
        endInsertRows();
    }
}

BoardColumnCards* BoardColumnsModel::column(int index) const {
    return index >= 0 && index < int(m_columns.size()) ? m_columns[size_t(index)].get() : nullptr;
}

}  // namespace kds
