#pragma once

#include "core/state/cubit.h"
#include "features/orders/domain/entities/order_group_entity.h"

#include <QSet>
#include <QString>

namespace kds {

// Which cards show their completed items. The global flag sets the rule for every card; each
// card's own toggle makes it the exception, remembered by card id until the flag flips.
struct ShowCompletedState {
    // Exceptions while the global flag is off (these cards show completed items) ...
    QSet<QString> shownCardIds{};
    // ... and while it is on (these cards hide them).
    QSet<QString> hiddenCardIds{};
    bool globalShowCompleted = false;

    bool operator==(const ShowCompletedState&) const = default;

    [[nodiscard]] bool isShown(const QString& cardId) const;
};

// Whether done items are shown, for the whole board and per card. The top bar flips the global
// flag, each card's toggle its own choice; the cards, the grouping section and the pagination
// read it. Starts with everything hidden at every start: nothing is stored.
class ShowCompletedCubit final : public Cubit<ShowCompletedState> {
    Q_OBJECT
    Q_PROPERTY(bool globalShowCompleted READ globalShowCompleted NOTIFY stateChanged)

public:
    explicit ShowCompletedCubit(QObject* parent = nullptr);

    // "order:" and the bistro group id, or for a lone ticket the id of the card's last ticket.
    [[nodiscard]] static QString orderGroupCardId(const OrderGroupEntity& group);

    [[nodiscard]] bool globalShowCompleted() const { return state().globalShowCompleted; }

    // Flips the card's choice against the global flag.
    Q_INVOKABLE void toggle(const QString& cardId);
    // Flips the flag and forgets every card's own choice.
    Q_INVOKABLE void toggleGlobal();
    [[nodiscard]] Q_INVOKABLE bool isShown(const QString& cardId) const { return state().isShown(cardId); }
};

}  // namespace kds
