#pragma once

// The back office's sample kitchen as the current-orders board shows it: its open tickets
// read through the app's own mapper and grouped into cards, plus two tickets that have
// waited long enough to be overdue (amber) and critically overdue (red), and the card
// settings of the sample branch's kitchen configuration (fine dining, overdue after 12 and
// critically after 20 minutes, services shown, online order tracking on, its course aliases).
//
// Everything stands at one fixed instant, so pictures and figures come out the same on
// every run.

#include "core/time/date_time.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/widgets/ticket_card.h"

#include <QList>
#include <QString>

namespace kds::samples {

struct SampleBoard {
    // The cards in the board's order: by preparing time, the tickets not yet started first.
    QList<OrderGroupEntity> cards;
    TicketCardSettings settings;
    // The instant the board stands at.
    DateTime now;

    // Every ticket of the cards, in the cards' order.
    [[nodiscard]] QList<OrderEntity> tickets() const {
        QList<OrderEntity> all;
        for (const OrderGroupEntity& card : cards) {
            all.append(card.orders);
        }
        return all;
    }
};

// fineDining: the sample branch's own setting (true) or the casual board (false), which
// draws the set menu and the bistro group in their flat bodies.
[[nodiscard]] SampleBoard sampleBoard(bool fineDining = true);

// A short description of a card for reports ("order-12 T5, fine dining").
[[nodiscard]] QString describeCard(const OrderGroupEntity& card);

}  // namespace kds::samples
