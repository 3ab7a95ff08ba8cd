#include "features/orders/presentation/widgets/ticket_card_list_model.h"

#include "features/orders/presentation/widgets/ticket_card_presenter.h"

#include <QSet>

namespace kds {

TicketCardListModel::TicketCardListModel(TicketCardEnvironment& environment, QObject* parent)
    : KeyedListModel(parent), m_environment(environment) {}

TicketCardListModel::~TicketCardListModel() = default;

QVariant TicketCardListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TicketCardListRow& row = m_rows[index.row()];
    switch (role) {
    case CardRole:
        return QVariant::fromValue<QObject*>(row.presenter.data());
    case CardKeyRole:
        return row.key;
    case EstimatedHeightRole:
        return row.estimatedHeight;
    default:
        return {};
    }
}

QHash<int, QByteArray> TicketCardListModel::roleNames() const {
    return {{CardRole, "card"}, {CardKeyRole, "cardKey"}, {EstimatedHeightRole, "estimatedHeight"}};
}

void TicketCardListModel::setGroups(const QList<OrderGroupEntity>& groups) {
    QList<TicketCardEntry> cards;
    cards.reserve(groups.size());
    for (const OrderGroupEntity& group : groups)
        cards.append({group, 0});
    setCards(cards);
}

void TicketCardListModel::setCards(const QList<TicketCardEntry>& cards) {
    QList<TicketCardEntry> unique;
    QSet<QString> keys;
    for (const TicketCardEntry& card : cards) {
        if (!card.group.orders.isEmpty() && !keys.contains(TicketCardPresenter::cardKeyOf(card.group))) {
            keys.insert(TicketCardPresenter::cardKeyOf(card.group));
            unique.append(card);
        }
    }
    // The presenters of cards that go are deleted once their delegates have gone.
    QList<QPointer<TicketCardPresenter>> leaving;
    for (const TicketCardListRow& row : std::as_const(m_rows)) {
        if (!keys.contains(row.key))
            leaving.append(row.presenter);
    }
    replaceRows(
        unique, [](const TicketCardListRow& row) { return row.key; },
        [](const TicketCardEntry& card) { return TicketCardPresenter::cardKeyOf(card.group); },
        [this](const TicketCardEntry& card) {
            return TicketCardListRow{TicketCardPresenter::cardKeyOf(card.group), card.estimatedHeight,
                                     new TicketCardPresenter(m_environment, card.group, this)};
        },
        [](TicketCardListRow& row, const TicketCardEntry& card) {
            if (row.presenter)
                row.presenter->setGroup(card.group);
            if (row.estimatedHeight == card.estimatedHeight)
                return QList<int>{};
            row.estimatedHeight = card.estimatedHeight;
            return QList<int>{EstimatedHeightRole};
        });
    for (const QPointer<TicketCardPresenter>& presenter : std::as_const(leaving)) {
        if (presenter)
            presenter->deleteLater();
    }
}

TicketCardPresenter* TicketCardListModel::presenter(const QString& cardKey) const {
    for (const TicketCardListRow& row : m_rows) {
        if (row.key == cardKey)
            return row.presenter.data();
    }
    return nullptr;
}

TicketCardPresenter* TicketCardListModel::presenterAt(qsizetype row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row].presenter.data() : nullptr;
}

} // namespace kds
