#pragma once

// The bench of the action-row UI tests: the real start-up and root view, the real QML drawn
// offscreen, the local back office on loopback, and the taps a cook makes on the board.

#include "support/root_view_bench.h"

#include "core/services/socket_service.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "injections/service_locator.h"

#include "ticket_store.h"

#include <QQuickItem>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace kds::test {

using backoffice::FaultScript;
using backoffice::StoredTicket;
using backoffice::TicketStore;

inline QString cardKeyOf(qint64 ticketId) {
    return QStringLiteral("order-%1").arg(ticketId);
}

class DashboardActionsUi : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_bench.start()); }

    [[nodiscard]] TicketStore& store() { return m_bench.backOffice().tickets(); }

    // The board's copy of a ticket; none while the board is not loaded or lacks it.
    [[nodiscard]] static std::optional<OrderEntity> onTheBoard(qint64 id) {
        const OrderState state = serviceLocator().get<OrderBloc>()->state();
        const OrderLoaded* board = loadedBoard(state);
        if (board == nullptr) {
            return std::nullopt;
        }
        for (const OrderEntity& ticket : board->loadedInitialOrders()) {
            if (ticket->id == id) {
                return ticket;
            }
        }
        return std::nullopt;
    }

    // Signs in and waits for a card of an open ticket of its own (no bistro group) that
    // the kitchen has not started, line by line, and whose lines are plain items; none
    // when no such card shows within the guard time.
    std::optional<qint64> signInToAFreshTicket() {
        if (!m_bench.signIn(RootViewBench::oneBranchUser()) || !m_bench.waitForVisible(QStringLiteral("boardArea"))) {
            return std::nullopt;
        }
        return aFreshTicket();
    }
    // The same on a board reached by this road, on a window the host opened as it says.
    std::optional<qint64> startOnAFreshTicket(const BoardStart& start) {
        if (!m_bench.startOnBoard(start)) {
            return std::nullopt;
        }
        return aFreshTicket();
    }

    // Once the board has settled, the card of a fresh ticket (see above).
    std::optional<qint64> aFreshTicket() {
        // The socket's going live brings one silent refetch after the first; once it is in,
        // the board stays as it is unless something changes.
        const auto fetches = [&] { return m_bench.backOffice().requestsTo(QStringLiteral("ticket/by-order")).size(); };
        if (!m_bench.waitUntil([&] {
                return SocketService::shared().state() == SocketConnectionState::live && fetches() >= 2
                       && !serviceLocator().get<OrderBloc>()->isFetching();
            })) {
            return std::nullopt;
        }
        std::optional<qint64> found;
        m_bench.waitUntil([&] {
            for (const qint64 id : store().shelf(TicketStore::Shelf::current)) {
                const StoredTicket* stored = store().ticket(id);
                const bool plain = std::ranges::all_of(stored->items, [](const auto& item) {
                    return item.courses.empty() && !item.isVoid && !item.stamps.cooking && !item.stamps.ready
                           && !item.stamps.done && !item.stamps.hold;
                });
                if (!stored->bistroGroupId && !stored->isVoid && !stored->stamps.cooking && !stored->stamps.ready
                    && !stored->stamps.hold && plain && !stored->items.empty()
                    && m_bench.isVisible(QStringLiteral("cardHeader:") + cardKeyOf(id)) && onTheBoard(id)) {
                    found = id;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // A tap on a button once it shows in a drawn frame: a row is laid out only before the
    // frame after it changed, and a press on a button not yet laid out misses it.
    bool tap(const QString& name) {
        if (!m_bench.waitForVisible(name)) {
            return false;
        }
        int frames = 0;
        const QMetaObject::Connection counting =
            QObject::connect(m_bench.view(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
        m_bench.view()->update();
        const bool drawn = m_bench.waitUntil([&] { return frames > 0 && m_bench.isVisible(name); });
        QObject::disconnect(counting);
        return drawn && m_bench.click(name);
    }

    // A tap on the card's header, once told from a double tap, selects the ticket's lines:
    // the row offers their stage buttons.
    bool selectLines(qint64 ticketId) {
        return m_bench.click(QStringLiteral("cardHeader:") + cardKeyOf(ticketId))
               && m_bench.waitForVisible(QStringLiteral("actionButton:READY"));
    }
    // A double tap on the header selects the ticket itself: its own actions and DETAIL.
    bool selectTicket(qint64 ticketId) {
        const QString header = QStringLiteral("cardHeader:") + cardKeyOf(ticketId);
        return m_bench.doubleClick(header) && m_bench.waitForVisible(QStringLiteral("actionButton:DETAIL"));
    }

    // Whether every line of the ticket is at the stage, in the back office's store and on
    // the board.
    [[nodiscard]] bool storedLinesAll(qint64 ticketId, std::optional<qint64> backoffice::StageStamps::*stamp) {
        const StoredTicket* stored = store().ticket(ticketId);
        return std::ranges::all_of(stored->items, [&](const auto& item) { return (item.stamps.*stamp).has_value(); });
    }
    [[nodiscard]] static bool shownLinesAll(qint64 ticketId, OrderItemStatus status) {
        const std::optional<OrderEntity> shown = onTheBoard(ticketId);
        return shown && std::ranges::all_of(shown->fields().orderItems, [&](const OrderItemEntity& item) {
                   return item.status == status;
               });
    }

    // The first drawn item below scope whose objectName begins and ends so.
    [[nodiscard]] static QQuickItem* drawnItem(QQuickItem* scope, const QString& prefix, const QString& suffix) {
        for (QQuickItem* child : scope->childItems()) {
            const QString name = child->objectName();
            if (name.startsWith(prefix) && name.endsWith(suffix) && child->isVisible()) {
                return child;
            }
            if (QQuickItem* found = drawnItem(child, prefix, suffix)) {
                return found;
            }
        }
        return nullptr;
    }
    // A tap on the row of this line on the ticket's card.
    bool tapLine(qint64 ticketId, qint64 itemId) {
        QQuickItem* row = nullptr;
        const bool shown = m_bench.waitUntil([&] {
            row = drawnItem(m_bench.view()->contentItem(), QStringLiteral("row:") + cardKeyOf(ticketId) + u':',
                            QStringLiteral(":%1").arg(itemId));
            return row != nullptr;
        });
        return shown && m_bench.click(row);
    }
    [[nodiscard]] static int selectedLines() {
        return static_cast<int>(serviceLocator()
                                    .get<OrderSelectionManagerCubit>()
                                    ->state()
                                    .selectedOrderItems.value_or(QList<OrderItemPair>())
                                    .size());
    }
    // The names of the lines the open detail dialog shows, in order.
    [[nodiscard]] QStringList detailItemNames() const {
        QStringList names;
        for (int i = 0;; ++i) {
            QQuickItem* row = m_bench.find(QStringLiteral("detailItem:%1").arg(i));
            if (row == nullptr) {
                return names;
            }
            names.append(m_bench.text(QStringLiteral("detailItemName"), row));
        }
    }

    RootViewBench m_bench;
};

// The same on every road to the board, on a window the host opened full screen and windowed.
class DashboardActionsOnEveryStartUi : public DashboardActionsUi, public ::testing::WithParamInterface<BoardStart> {};

}  // namespace kds::test
