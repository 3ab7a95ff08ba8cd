#pragma once

// A list of ticket cards (a column of the board, or any run of cards), keyed by the board's
// card key ("order-812", "bistro-77"). A new list of card groups is diffed against the
// shown one: a card that stays keeps its presenter, and with it its delegate, and only
// changes when its own tickets changed; cards are inserted, moved and removed, never reset.
//
// Roles:
//   card             the card's TicketCardPresenter (the delegate's input)
//   cardKey          its key
//   estimatedHeight  the height the card was packed into its column with (the card never
//                    draws taller; 0 when none was given)

#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/widgets/keyed_list_model.h"

#include <QPointer>
#include <QString>

namespace kds {

class TicketCardEnvironment;
class TicketCardPresenter;

// One card to show: its tickets and the height the board packed it with.
struct TicketCardEntry {
    OrderGroupEntity group{};
    double estimatedHeight = 0;
};

struct TicketCardListRow {
    QString key;
    double estimatedHeight = 0;
    QPointer<TicketCardPresenter> presenter;
};

class TicketCardListModel final : public KeyedListModel<TicketCardListRow> {
    Q_OBJECT

public:
    enum Role { CardRole = Qt::UserRole + 1, CardKeyRole, EstimatedHeightRole };

    explicit TicketCardListModel(TicketCardEnvironment& environment, QObject* parent = nullptr);
    ~TicketCardListModel() override;

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Shows these cards, in this order. Two entries with one key show the first.
    void setCards(const QList<TicketCardEntry>& cards);
    void setGroups(const QList<OrderGroupEntity>& groups);

    // The presenter of the card with this key; null when it is not shown.
    [[nodiscard]] Q_INVOKABLE kds::TicketCardPresenter* presenter(const QString& cardKey) const;
    [[nodiscard]] TicketCardPresenter* presenterAt(qsizetype row) const;

private:
    TicketCardEnvironment& m_environment;
};

} // namespace kds
