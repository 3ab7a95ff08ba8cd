#pragma once

// A list of ticket cards (a column of the board, or any run of cards), keyed by the board's
// card key ("order-812", "bistro-77") on the page they stand on ("0-order-812"). A new list of
// card groups is diffed against the shown one: a card that stays on the same page keeps its
// presenter, and with it its delegate, and only changes when its own tickets changed; cards
// are inserted, moved and removed, never reset. A card shown on another page is a new card.
// When many new cards come at once they are made a few a turn (the board's CardPacer): the
// list shows the kept cards and the new ones made so far, in their order, and goes on with
// the latest cards it was given on the next turns until it shows them all; removals, moves
// and updates of kept cards apply at once.
//
// Roles:
//   card             the card's TicketCardPresenter (the delegate's input)
//   cardKey          its key

#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/widgets/keyed_list_model.h"

#include <QPointer>
#include <QString>

namespace kds {

class TicketCardEnvironment;
class TicketCardPresenter;

struct TicketCardListRow {
    QString key;
    int pageIndex = 0;
    QPointer<TicketCardPresenter> presenter;
};

class TicketCardListModel final : public KeyedListModel<TicketCardListRow> {
    Q_OBJECT

public:
    enum Role { CardRole = Qt::UserRole + 1, CardKeyRole };

    explicit TicketCardListModel(TicketCardEnvironment& environment, QObject* parent = nullptr);
    ~TicketCardListModel() override;

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Shows these cards of the page of this index, in this order. Two cards with one key
    // show the first.
    void setGroups(const QList<OrderGroupEntity>& groups, int pageIndex = 0);
    // False while some of the cards last given are still to be made.
    [[nodiscard]] bool complete() const { return m_complete; }

    // The presenter of the card with this key; null when it is not shown.
    [[nodiscard]] Q_INVOKABLE kds::TicketCardPresenter* presenter(const QString& cardKey) const;
    [[nodiscard]] TicketCardPresenter* presenterAt(qsizetype row) const;

private:
    void showWanted();

    TicketCardEnvironment& m_environment;
    QList<OrderGroupEntity> m_wanted;
    int m_wantedPage = 0;
    bool m_complete = true;
};

}  // namespace kds
