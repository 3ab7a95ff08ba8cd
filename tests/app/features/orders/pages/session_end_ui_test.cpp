// The end of the session while the board's dialogs are open, over the local back office on
// loopback and the real views, on every road to the board and on a window the host opened
// full screen and windowed: whatever was open over the board stays with the board until the
// expired-session dialog's "Ok", the login page that follows stands alone, the next sign-in
// finds nothing selected, and a service choice that outlived its board opens nothing.

#include "support/printers.h"
#include "support/root_view_bench.h"

#include "core/services/socket_service.h"
#include "core/widgets/dialog_service.h"
#include "core/widgets/on_screen_keyboard.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "injections/service_locator.h"
#include "my_app.h"

#include "fault_script.h"
#include "ticket_store.h"

#include <QCoreApplication>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>

namespace kds::test {
namespace {

using backoffice::FaultScript;
using backoffice::StoredTicket;
using backoffice::TicketStore;

QString headerOf(qint64 ticketId) {
    return QStringLiteral("cardHeader:order-%1").arg(ticketId);
}

// The names of the visible items below scope whose objectName begins so.
void collectShown(QQuickItem* scope, const QString& prefix, QStringList& shown) {
    for (QQuickItem* child : scope->childItems()) {
        if (!child->isVisible()) {
            continue;
        }
        if (child->objectName().startsWith(prefix)) {
            shown.append(child->objectName());
        }
        collectShown(child, prefix, shown);
    }
}

// What stands open in the window's overlay: the pop-ups, menus and dialogs being shown.
void collectOpenPopups(QQuickItem* scope, QStringList& open) {
    for (QQuickItem* child : scope->childItems()) {
        if (QByteArrayView(child->metaObject()->className()) == "QQuickOverlay") {
            for (QQuickItem* shown : child->childItems()) {
                if (shown->isVisible()) {
                    open.append(QString::fromLatin1(shown->metaObject()->className()) + u' ' + shown->objectName());
                }
            }
        } else {
            collectOpenPopups(child, open);
        }
    }
}

class SessionEndUi : public ::testing::TestWithParam<BoardStart> {
protected:
    [[nodiscard]] TicketStore& store() { return m_bench.backOffice().tickets(); }

    // Starts the display on its board by the road of the test's case and waits for the board
    // to settle after the socket's first refetch.
    bool startOnTheBoard() {
        const auto fetches = [&] { return m_bench.backOffice().requestsTo(QStringLiteral("ticket/by-order")).size(); };
        return m_bench.startOnBoard(GetParam()) && m_bench.waitUntil([&] {
            return SocketService::shared().state() == SocketConnectionState::live && fetches() >= 2
                   && !serviceLocator().get<OrderBloc>()->isFetching();
        });
    }

    // An open ticket at a table, on a card of its own, shown on the board, and not the one
    // selected now (a tap on its header would take the selection off it). A card fades in
    // from nothing when it first shows, after the fetch that brought it: the first such card
    // once it shows.
    [[nodiscard]] std::optional<qint64> ticketAtATable() {
        const std::optional<OrderEntity> selected =
            serviceLocator().get<OrderSelectionManagerCubit>()->state().selectedOrder;
        std::optional<qint64> shown;
        m_bench.waitUntil([&] {
            for (const qint64 id : store().shelf(TicketStore::Shelf::current)) {
                const StoredTicket* stored = store().ticket(id);
                if (stored->tableId && !stored->bistroGroupId && !stored->isVoid && m_bench.isVisible(headerOf(id))
                    && !(selected && selected->fields().id == id)) {
                    shown = id;
                    return true;
                }
            }
            return false;
        });
        return shown;
    }

    // Whether a frame is drawn with the scene as it stands now.
    bool drawnFrame(const std::function<bool()>& shown = [] { return true; }) {
        int frames = 0;
        const QMetaObject::Connection counting =
            QObject::connect(m_bench.view(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
        m_bench.view()->update();
        const bool drawn = m_bench.waitUntil([&] { return frames > 0 && shown(); });
        QObject::disconnect(counting);
        return drawn;
    }

    // A tap once the item shows in a drawn frame: a row is laid out only before the frame
    // after it changed.
    bool tap(const QString& name) {
        return m_bench.waitForVisible(name) && drawnFrame([&] { return m_bench.isVisible(name); })
               && m_bench.click(name);
    }

    // An open ticket on a table stick, on a card of its own, with the board's pages turned
    // until its card shows.
    [[nodiscard]] std::optional<qint64> ticketOnAStick() {
        for (const qint64 id : store().shelf(TicketStore::Shelf::current)) {
            const StoredTicket* stored = store().ticket(id);
            if (stored->stick && !stored->bistroGroupId && !stored->isVoid) {
                return m_bench.turnToCard(QStringLiteral("order-%1").arg(id)) && m_bench.waitForVisible(headerOf(id))
                           ? std::optional<qint64>(id)
                           : std::nullopt;
            }
        }
        return std::nullopt;
    }

    // A double tap on the card's header: the ticket's own actions.
    bool openTicketAction(const QString& button) { return openActionOf(ticketAtATable(), button); }
    bool openActionOf(const std::optional<qint64>& ticket, const QString& button) {
        if (!ticket) {
            ADD_FAILURE() << "no such ticket on the board";
            return false;
        }
        return m_bench.doubleClick(headerOf(*ticket)) && tap(button);
    }

    // A tap on a line of a ticket at a table, then its ADD TEXT: the note dialog of the
    // selected lines.
    bool openLineNote() {
        const std::optional<qint64> ticket = ticketAtATable();
        QQuickItem* row = nullptr;
        if (ticket) {
            m_bench.waitUntil([&] {
                QStringList rows;
                collectShown(m_bench.view()->contentItem(), QStringLiteral("row:order-%1:").arg(*ticket), rows);
                row = rows.isEmpty() ? nullptr : m_bench.find(rows.first());
                return row != nullptr;
            });
        }
        if (row == nullptr) {
            ADD_FAILURE() << "no line of a ticket at a table on the board";
            return false;
        }
        const auto linesSelected = [] {
            const OrderSelectionManagerState selection = serviceLocator().get<OrderSelectionManagerCubit>()->state();
            return selection.selectedOrderItem.has_value()
                   || !selection.selectedOrderItems.value_or(QList<OrderItemPair>()).isEmpty();
        };
        return drawnFrame() && m_bench.click(row) && m_bench.waitUntil(linesSelected)
               && tap(QStringLiteral("actionButton:ADD TEXT"));
    }

    bool openServiceChoice() {
        return tap(QStringLiteral("appMenuButton")) && m_bench.click(QStringLiteral("appMenuEntry:customerPage"));
    }

    // The refresh token stops working; the board's next periodic refetch finds out.
    void expireTheSession() {
        m_bench.backOffice().script(
            "POST", QStringLiteral("auth/refresh"),
            FaultScript::answer(401, R"({"status":"ERROR","message":"Invalid refresh token"})"));
        for (const char* path : {"ticket/by-order", "ticket/hold", "ticket/history"}) {
            m_bench.backOffice().script("GET", QString::fromLatin1(path), FaultScript::answer(401));
        }
        serviceLocator().get<OrderBloc>()->add(OrderInitialFetchEvent::periodicRefetch());
    }

    // "Log out" of the board's app menu.
    bool logOut() {
        return tap(QStringLiteral("appMenuButton")) && m_bench.waitForVisible(QStringLiteral("appMenuEntry:logout"))
               && m_bench.click(QStringLiteral("appMenuEntry:logout"));
    }

    [[nodiscard]] static OrderSelectionManagerState selection() {
        return serviceLocator().get<OrderSelectionManagerCubit>()->state();
    }

    // The buttons of the bottom bar's action row and the multi-select pills that show.
    [[nodiscard]] QStringList shownActions() const {
        QStringList shown;
        collectShown(m_bench.view()->contentItem(), QStringLiteral("actionButton:"), shown);
        collectShown(m_bench.view()->contentItem(), QStringLiteral("multiSelectActions"), shown);
        return shown;
    }

    [[nodiscard]] QStringList openPopups() const {
        QStringList open;
        collectOpenPopups(m_bench.view()->contentItem(), open);
        return open;
    }

    RootViewBench m_bench;
};

TEST_P(SessionEndUi, ASessionThatExpiresUnderADialogKeepsTheBoardUntilOkThenLeavesTheLoginPageAlone) {
    struct Case {
        const char* name;
        std::function<bool()> open;
        QString content;
    };
    const Case cases[] = {
        {"the ticket note", [this] { return openTicketAction(QStringLiteral("actionButton:ADD TEXT")); },
         QStringLiteral("addTextContent")},
        {"the change of table", [this] { return openTicketAction(QStringLiteral("actionButton:CHANGE TABLE")); },
         QStringLiteral("changeTableContent")},
        {"the ticket detail", [this] { return openTicketAction(QStringLiteral("actionButton:DETAIL")); },
         QStringLiteral("ticketDetailContent")},
        {"the service choice", [this] { return openServiceChoice(); }, QStringLiteral("serviceFilterContent")},
        {"the table stick",
         [this] { return openActionOf(ticketOnAStick(), QStringLiteral("actionButton:CHANGE STICK")); },
         QStringLiteral("stickContent")},
        {"the line note", [this] { return openLineNote(); }, QStringLiteral("bistroAddTextContent")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_bench.backOffice().clearScripts();
        ASSERT_TRUE(startOnTheBoard());
        ASSERT_TRUE(c.open());
        ASSERT_TRUE(m_bench.waitForVisible(c.content));

        expireTheSession();
        ASSERT_TRUE(
            m_bench.waitUntil([&] { return m_bench.dialogTitle() == QStringLiteral("Your session has expired"); }));
        // Nothing happens until "Ok": the board and what was open over it stay, with the
        // session's end followed everywhere it is heard and drawn.
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(drawnFrame());
        EXPECT_EQ(m_bench.shownPages(), QStringList{"dashboard"});
        EXPECT_TRUE(m_bench.isVisible(QStringLiteral("dashboardPage")));
        EXPECT_TRUE(m_bench.isVisible(c.content));
        EXPECT_FALSE(m_bench.isVisible(QStringLiteral("loginForm")));
        ASSERT_TRUE(m_bench.pressOk());

        ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("loginForm")));
        EXPECT_EQ(m_bench.shownPages(), QStringList{"login"});
        EXPECT_EQ(DialogService::shared().count(), 0);
        EXPECT_TRUE(m_bench.waitUntil([&] { return openPopups().isEmpty(); })) << openPopups().join(u',').toStdString();
        EXPECT_FALSE(m_bench.isVisible(c.content));
        EXPECT_FALSE(OnScreenKeyboard::shared().isVisible());
    }
}

// The selection belongs to the session: a ticket's lines selected with one tap on its card,
// or a bistro group with two on its header, is gone with its action row once the same user
// signs in again, after logging out or after an expired session's "Ok".
TEST_P(SessionEndUi, TheSelectionAndItsActionRowEndWithTheSession) {
    struct Case {
        const char* name;
        std::function<bool()> select;
        std::function<bool()> end;
    };
    const auto aTicketsLines = [this] {
        const std::optional<qint64> ticket = ticketAtATable();
        return ticket && tap(headerOf(*ticket)) && m_bench.waitUntil([] {
            return selection().orderSelectionType == OrderSelectionType::multiItem
                   && !selection().selectedOrderItems.value_or(QList<OrderItemPair>()).isEmpty();
        });
    };
    const auto aBistroGroup = [this] {
        std::optional<qint64> group;
        for (const qint64 id : store().shelf(TicketStore::Shelf::current)) {
            if (const StoredTicket* stored = store().ticket(id); stored->bistroGroupId && !stored->isVoid) {
                group = stored->bistroGroupId;
                break;
            }
        }
        const QString key = QStringLiteral("bistro-%1").arg(group.value_or(0));
        return group && m_bench.turnToCard(key) && m_bench.doubleClick(QStringLiteral("cardHeader:") + key)
               && m_bench.waitUntil([] { return selection().orderSelectionType == OrderSelectionType::bistroGroup; });
    };
    const auto expireAndOk = [this] {
        expireTheSession();
        return m_bench.waitUntil([&] { return m_bench.dialogTitle() == QStringLiteral("Your session has expired"); })
               && m_bench.pressOk();
    };
    const Case cases[] = {
        {"a ticket's lines, then a log out", aTicketsLines, [this] { return logOut(); }},
        {"a bistro group, then an expired session", aBistroGroup, expireAndOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_bench.backOffice().clearScripts();
        ASSERT_TRUE(startOnTheBoard());
        ASSERT_TRUE(c.select());
        ASSERT_TRUE(m_bench.waitUntil([&] { return !shownActions().isEmpty(); }));

        ASSERT_TRUE(c.end());
        ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("loginForm")));
        m_bench.backOffice().clearScripts();
        ASSERT_TRUE(m_bench.signIn(RootViewBench::oneBranchUser()));
        ASSERT_TRUE(m_bench.waitUntil([] {
            const OrderState state = serviceLocator().get<OrderBloc>()->state();
            const OrderLoaded* board = loadedBoard(state);
            return board != nullptr && !board->loadedInitialOrders().isEmpty();
        }));
        ASSERT_TRUE(drawnFrame([&] { return m_bench.isVisible(QStringLiteral("orderBottom")); }));
        EXPECT_TRUE(selection().isEmpty());
        EXPECT_EQ(shownActions(), QStringList()) << shownActions().join(u',').toStdString();
        // The next case's start begins at the login page.
        ASSERT_TRUE(logOut());
        ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("loginForm")));
    }
}

TEST_P(SessionEndUi, AServiceChoiceThatOutlivedItsBoardOpensNothingAndFetchesNothing) {
    ASSERT_TRUE(startOnTheBoard());
    ASSERT_TRUE(openServiceChoice());
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("serviceFilterShow")));

    // Another page takes the board's place while the choice stays open.
    m_bench.app()->pages()->replaceAll(m_bench.app()->routes().login());
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("loginForm")));
    m_bench.backOffice().clearRequests();
    ASSERT_TRUE(m_bench.click(QStringLiteral("serviceFilterShow")));

    ASSERT_TRUE(m_bench.waitUntil([] { return DialogService::shared().count() == 0; }));
    EXPECT_EQ(m_bench.shownPages(), QStringList{"login"});
    EXPECT_FALSE(m_bench.isVisible(QStringLiteral("customerPage")));
    for (const char* path : {"ticket/by-order", "ticket/hold", "ticket/history"}) {
        EXPECT_TRUE(m_bench.backOffice().requestsTo(QString::fromLatin1(path)).isEmpty()) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStart, SessionEndUi, ::testing::ValuesIn(everyBoardStart()), boardStartName);

}  // namespace
}  // namespace kds::test
