// A whole kitchen shift through the real views: the real start-up and root view drawn
// offscreen, the local back office on loopback with its ticket store and realtime socket.
// Every step is a tap or a key of the on-screen keyboard on the window; after each one the
// back office's ticket store and the board say what the cook expects.

#include "support/root_view_bench.h"

#include "app/features/orders/offline/ticket_fields.h"
#include "core/services/engine_services.h"
#include "core/services/local_hive_service.h"
#include "core/services/offline_request_queue.h"
#include "core/services/shared_preferences_service.h"
#include "core/services/socket_service.h"
#include "core/widgets/dialog_service.h"
#include "core/widgets/on_screen_keyboard.h"
#include "features/orders/data/datasources/order_remote_data_source.h"
#include "features/orders/data/models/order_model.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "features/orders/presentation/helpers/tickets_by_id.h"
#include "features/orders/presentation/pages/customer_page_presenter.h"
#include "injections/service_locator.h"
#include "my_app.h"
#include "shared/presentation/bloc/user_information_cubit.h"
#include "shared/utils/offline_session_saver.h"

#include "fault_script.h"
#include "http_exchange.h"
#include "pusher_socket_server.h"
#include "sample_branch.h"
#include "socket_fault_script.h"
#include "ticket_routes.h"
#include "ticket_samples.h"
#include "ticket_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kds::test {
namespace {

using backoffice::StoredItem;
using backoffice::StoredTicket;
using backoffice::TicketStore;

constexpr qint64 kBranchId = 12;

// The tone the board plays, counted instead of heard.
class CountingTone final : public engine::AudioPlayback {
public:
    void play(const std::string&, Done done) override {
        ++played;
        if (done) {
            done(std::nullopt);
        }
    }

    int played = 0;
};

QString cardOf(qint64 ticketId) {
    return QStringLiteral("card:order-%1").arg(ticketId);
}

QString cardOfGroup(qint64 groupId) {
    return QStringLiteral("card:bistro-%1").arg(groupId);
}

void collectNamed(QQuickItem* scope, const QString& prefix, QList<QQuickItem*>& found) {
    for (QQuickItem* child : scope->childItems()) {
        if (child->objectName().startsWith(prefix)) {
            found.append(child);
        }
        collectNamed(child, prefix, found);
    }
}

class KitchenShift : public ::testing::Test {
protected:
    void SetUp() override {
        m_services.publish<engine::AudioPlayback>(m_tone);
        EngineServices::install(nullptr, &m_services);
        ASSERT_TRUE(m_bench.start({1920, 1080}));
    }
    void TearDown() override {
        m_bench.stop();
        EngineServices::resetForTesting();
    }

    TicketStore& store() { return m_bench.backOffice().tickets(); }

    // ---- The on-screen keyboard ----------------------------------------------------------

    // Taps the field so the keyboard comes up for it.
    bool focusField(const QString& fieldName) {
        QQuickItem* field = m_bench.find(fieldName);
        QQuickItem* input = field == nullptr ? nullptr : m_bench.find(QStringLiteral("textFormFieldInput"), field);
        if (input == nullptr && field != nullptr) {
            input = m_bench.find(QStringLiteral("noteTextInput"), field);
        }
        if (input == nullptr || !m_bench.click(input)) {
            ADD_FAILURE() << "no field " << fieldName.toStdString();
            return false;
        }
        return m_bench.waitUntil([input] { return input->hasActiveFocus() && OnScreenKeyboard::shared().isVisible(); });
    }
    bool pressKey(const QString& id) {
        const QString name = QStringLiteral("keyboardKey_") + id;
        if (!m_bench.waitForVisible(name, 2000)) {
            ADD_FAILURE() << "no key " << id.toStdString();
            return false;
        }
        if (id == QStringLiteral("shift")) {
            // Two taps closer than the keyboard's double-tap time lock the capitals, which is
            // not what a cook typing one capital means.
            m_bench.waitUntil([this] { return !m_lastShiftTap.isValid() || m_lastShiftTap.elapsed() > 450; }, 2000);
            m_lastShiftTap.start();
        }
        return m_bench.click(m_bench.find(name));
    }
    // Types the text key by key on the keyboard that shows, switching pages and shift as a
    // cook would.
    bool keyIn(const QString& text) {
        static const QString kSymbolKeys = QStringLiteral("!@#$%^&*()-_=+[]{}\\;:'\"/?`");
        const OnScreenKeyboard& keyboard = OnScreenKeyboard::shared();
        for (const QChar c : text) {
            const QString key = c.isLetter() ? QString(c.toLower()) : QString(c);
            const bool symbol = kSymbolKeys.contains(c);
            if (c.isLetter() || symbol) {
                if (keyboard.panel().symbols() != symbol
                    && !pressKey(symbol ? QStringLiteral("symbols") : QStringLiteral("letters"))) {
                    return false;
                }
                if (!m_bench.waitUntil([&] { return keyboard.panel().symbols() == symbol; }, 2000)) {
                    return false;
                }
            }
            if (c.isLetter()) {
                const bool upper = c.isUpper();
                for (int guard = 0; guard < 3 && (keyboard.panel().shift() != ShiftState::off) != upper; ++guard) {
                    if (!pressKey(QStringLiteral("shift"))) {
                        return false;
                    }
                }
                if ((keyboard.panel().shift() != ShiftState::off) != upper) {
                    ADD_FAILURE() << "the shift key did not give the case of " << QString(c).toStdString();
                    return false;
                }
            }
            if (!pressKey(key)) {
                return false;
            }
        }
        return true;
    }
    bool typeOnScreen(const QString& fieldName, const QString& text) { return focusField(fieldName) && keyIn(text); }
    [[nodiscard]] QString fieldText(const QString& fieldName) const {
        return m_bench.text(QStringLiteral("textFormFieldInput"), m_bench.find(fieldName));
    }

    // ---- The board ------------------------------------------------------------------------

    [[nodiscard]] static OrderState board() { return serviceLocator().get<OrderBloc>()->state(); }
    [[nodiscard]] static QList<qint64> idsOf(const QList<OrderEntity>& tickets) {
        QList<qint64> ids;
        for (const OrderEntity& ticket : tickets) {
            ids.append(ticket->id.value_or(-1));
        }
        std::ranges::sort(ids);
        return ids;
    }
    [[nodiscard]] static QList<qint64> sorted(QList<qint64> ids) {
        std::ranges::sort(ids);
        return ids;
    }
    // The board's lists hold what the store's shelves hold, id for id.
    bool boardHoldsTheShelves() {
        return m_bench.waitUntil([&] {
            const OrderState state = board();
            const OrderLoaded* shown = loadedBoard(state);
            return shown != nullptr
                   && idsOf(shown->loadedInitialOrders()) == sorted(store().shelf(TicketStore::Shelf::current))
                   && idsOf(shown->loadedInitialHoldOrders()) == sorted(store().shelf(TicketStore::Shelf::hold));
        });
    }

    // ---- Tickets of the back office -------------------------------------------------------

    // A new line of the dish the sample tickets have under this name (its printer group,
    // stations, course and menu category), without stages, note or choices.
    [[nodiscard]] StoredItem freshLine(const QString& menuName) {
        for (const qint64 id : store().ticketIds()) {
            for (const StoredItem& item : store().ticket(id)->items) {
                if (item.menuName == menuName && item.courses.empty()) {
                    StoredItem line = item;
                    line.id = 0;
                    line.qty = 1;
                    line.stamps = {};
                    line.isVoid = false;
                    line.note.reset();
                    line.choices.clear();
                    return line;
                }
            }
        }
        ADD_FAILURE() << "no sample line " << menuName.toStdString();
        return {};
    }
    [[nodiscard]] qint64 lineId(qint64 ticketId, int index) { return store().ticket(ticketId)->items.at(index).id; }
    [[nodiscard]] qint64 ticketWhere(const std::function<bool(const StoredTicket&)>& matches) {
        for (const qint64 id : store().ticketIds()) {
            if (matches(*store().ticket(id))) {
                return id;
            }
        }
        ADD_FAILURE() << "no such sample ticket";
        return 0;
    }

    // ---- What the board shows -------------------------------------------------------------

    [[nodiscard]] static std::optional<OrderEntity> shownTicket(qint64 id) {
        const OrderState state = board();
        const OrderLoaded* shown = loadedBoard(state);
        if (shown == nullptr) {
            return std::nullopt;
        }
        for (const QList<OrderEntity>* list :
             {&shown->loadedInitialOrders(), &shown->loadedInitialHoldOrders(), &shown->loadedInitialRecentOrders()}) {
            for (const OrderEntity& ticket : *list) {
                if (ticket->id == id) {
                    return ticket;
                }
            }
        }
        return std::nullopt;
    }
    [[nodiscard]] static std::optional<OrderItemStatus> shownLineStatus(qint64 ticketId, qint64 itemId) {
        const std::optional<OrderEntity> ticket = shownTicket(ticketId);
        if (!ticket) {
            return std::nullopt;
        }
        for (const OrderItemEntity& line : ticket->fields().orderItems) {
            if (line.id == itemId) {
                return line.status;
            }
        }
        return std::nullopt;
    }
    [[nodiscard]] static OrderSelectionManagerState selection() {
        return serviceLocator().get<OrderSelectionManagerCubit>()->state();
    }

    // Turns the board to the card's page (cardName: "card:order-5005").
    bool bringIntoView(const QString& cardName) {
        return m_bench.turnToCard(cardName.mid(QStringLiteral("card:").size()));
    }
    // Drags the board up (a positive distance) or down by about that many pixels and waits
    // for it to stand still; the finger stops before it lifts, so nothing flicks on.
    void dragBoard(QQuickItem* flick, qreal distance) {
        const QPoint from = flick->mapToScene(QPointF(flick->width() / 2, flick->height() / 2)).toPoint();
        const qreal reach = distance + (distance > 0 ? 60 : -60);
        const QPoint to = from - QPoint(0, qRound(reach));
        QTest::mousePress(m_bench.view(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(m_bench.view(), from - QPoint(0, qRound(reach * step / 10)), 10);
        }
        QTest::mouseMove(m_bench.view(), to, 400);
        QTest::mouseRelease(m_bench.view(), Qt::LeftButton, {}, to, 10);
        qreal last = -1;
        m_bench.waitUntil(
            [&] {
                const qreal now = flick->property("contentY").toReal();
                const bool still = now == last && !flick->property("moving").toBool();
                last = now;
                return still;
            },
            3000);
    }
    // Scrolls the board until the item stands inside it.
    bool scrollIntoView(QQuickItem* item) {
        QQuickItem* flick = m_bench.find(QStringLiteral("boardFlickable"));
        if (item == nullptr || flick == nullptr) {
            return false;
        }
        const auto place = [&] { return item->mapRectToItem(flick, QRectF(0, 0, item->width(), item->height())); };
        for (int tries = 0; tries < 3; ++tries) {
            const QRectF at = place();
            if (at.top() >= 0 && at.bottom() <= flick->height()) {
                return true;
            }
            dragBoard(flick, at.bottom() > flick->height() ? at.bottom() - flick->height() + 10 : at.top() - 10);
        }
        const QRectF at = place();
        return at.top() >= 0 && at.bottom() <= flick->height();
    }
    // Waits until the item has stopped moving (a row sliding in, a list settling).
    bool standsStill(QQuickItem* item) {
        QRectF last;
        int same = 0;
        return m_bench.waitUntil(
            [&] {
                const QRectF now = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                same = now == last && now.width() > 0 ? same + 1 : 0;
                last = now;
                return same >= 3;
            },
            3000);
    }
    // The row of the card whose name reads as given.
    QQuickItem* rowOf(const QString& cardName, const QString& menuName) {
        if (!bringIntoView(cardName)) {
            return nullptr;
        }
        const QString prefix = QStringLiteral("row:") + cardName.mid(QStringLiteral("card:").size()) + u':';
        QQuickItem* found = nullptr;
        m_bench.waitUntil(
            [&] {
                QList<QQuickItem*> rows;
                collectNamed(m_bench.view()->contentItem(), prefix, rows);
                for (QQuickItem* row : rows) {
                    if (row->isVisible() && m_bench.text(QStringLiteral("rowName"), row).contains(menuName)) {
                        found = row;
                        return true;
                    }
                }
                return false;
            },
            2000);
        if (found == nullptr) {
            ADD_FAILURE() << "no row " << menuName.toStdString() << " on " << cardName.toStdString();
        } else if (!scrollIntoView(found)) {
            ADD_FAILURE() << "the row " << menuName.toStdString() << " cannot be scrolled into view";
        }
        return found;
    }
    // A tap on the row of one line, found by its id.
    bool tapLine(qint64 ticketId, qint64 itemId) {
        const QString cardName = cardOf(ticketId);
        if (!dialogsGone() || !bringIntoView(cardName)) {
            return false;
        }
        QList<QQuickItem*> rows;
        collectNamed(m_bench.view()->contentItem(), QStringLiteral("row:order-%1:").arg(ticketId), rows);
        const auto found = std::ranges::find_if(rows, [&](QQuickItem* row) {
            return row->isVisible() && row->objectName().endsWith(QStringLiteral(":%1").arg(itemId));
        });
        if (found == rows.end()) {
            ADD_FAILURE() << "no row of line " << itemId << " on " << cardName.toStdString();
            return false;
        }
        return scrollIntoView(*found) && m_bench.click(*found)
               && m_bench.waitUntil(
                   [&] { return selection().selectedOrderItems.value_or(QList<OrderItemPair>()).size() == 1; }, 3000);
    }
    // A tap on a row; the selection then holds its line (with the lines merged into it).
    bool tapRow(const QString& cardName, const QString& menuName) {
        if (!dialogsGone()) {
            return false;
        }
        QQuickItem* row = rowOf(cardName, menuName);
        const qsizetype before = selection().selectedOrderItems.value_or(QList<OrderItemPair>()).size();
        return row != nullptr && m_bench.click(row)
               && m_bench.waitUntil(
                   [&] { return selection().selectedOrderItems.value_or(QList<OrderItemPair>()).size() > before; },
                   3000);
    }
    // One tap on the header: once the double-tap time has passed, the card's open lines
    // are selected.
    bool tapCard(const QString& cardName) {
        const QString header = QStringLiteral("cardHeader:") + cardName.mid(QStringLiteral("card:").size());
        return dialogsGone() && bringIntoView(cardName) && scrollIntoView(m_bench.find(header)) && m_bench.click(header)
               && m_bench.waitUntil([] { return selection().orderSelectionType == OrderSelectionType::multiItem; });
    }
    // Waits for every dialog to be closed and gone: a closed dialog's popup goes with the
    // deferred deletions, which the driver's nested waits do not run by themselves.
    bool dialogsGone() {
        return m_bench.waitUntil([] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return DialogService::shared().count() == 0;
        });
    }
    // Two taps on the header: the ticket's own actions.
    bool doubleTapHeader(const QString& cardName) {
        if (!dialogsGone()) {
            return false;
        }
        const QString header = QStringLiteral("cardHeader:") + cardName.mid(QStringLiteral("card:").size());
        return bringIntoView(cardName) && scrollIntoView(m_bench.find(header)) && m_bench.doubleClick(header)
               && m_bench.waitUntil([] { return selection().ticketActionsOnly; });
    }
    [[nodiscard]] QStringList actionLabels() const {
        QList<QQuickItem*> buttons;
        collectNamed(m_bench.view()->contentItem(), QStringLiteral("actionButton:"), buttons);
        QStringList labels;
        for (QQuickItem* button : buttons) {
            if (button->isVisible()) {
                labels.append(button->objectName().mid(QStringLiteral("actionButton:").size()));
            }
        }
        return labels;
    }
    bool pressAction(const QString& label) {
        const QString name = QStringLiteral("actionButton:") + label;
        if (!m_bench.waitForVisible(name, 3000)) {
            ADD_FAILURE() << "no action " << label.toStdString() << " in " << actionLabels().join(u',').toStdString();
            return false;
        }
        return standsStill(m_bench.find(name)) && m_bench.click(name);
    }
    // Waits for the store to hold what the action did, and the board to show it.
    bool settled(const std::function<bool()>& inStore, const std::function<bool()>& onBoard) {
        return m_bench.waitUntil([&] { return inStore() && onBoard(); });
    }

    // ---- Stage actions --------------------------------------------------------------------

    struct Line {
        qint64 ticket = 0;
        qint64 item = 0;
    };
    [[nodiscard]] static OrderItemStatus statusOf(const QString& label) {
        if (label == QStringLiteral("COOK")) {
            return OrderItemStatus::cook;
        }
        return label == QStringLiteral("READY") ? OrderItemStatus::ready : OrderItemStatus::done;
    }
    [[nodiscard]] bool stamped(qint64 itemId, const QString& label) {
        const StoredItem* item = store().item(itemId);
        if (item == nullptr) {
            return false;
        }
        if (label == QStringLiteral("COOK")) {
            return item->stamps.cooking.has_value();
        }
        return label == QStringLiteral("READY") ? item->stamps.ready.has_value() : item->stamps.done.has_value();
    }
    // The board shows the line at the stage; a settled ticket that the board's recent window
    // leaves out (it has no preparing time) has left the board altogether.
    [[nodiscard]] bool showsStage(const Line& line, const QString& label) {
        if (shownLineStatus(line.ticket, line.item) == statusOf(label)) {
            return true;
        }
        const StoredTicket* ticket = store().ticket(line.ticket);
        return statusOf(label) == OrderItemStatus::done && !shownTicket(line.ticket) && ticket != nullptr
               && store().shelfOf(*ticket) == TicketStore::Shelf::history && !ticket->stamps.preparing;
    }
    [[nodiscard]] std::string describe(const QList<Line>& lines, const QString& label) {
        std::string text;
        for (const Line& line : lines) {
            const std::optional<OrderItemStatus> shown = shownLineStatus(line.ticket, line.item);
            text += "\n  line " + std::to_string(line.item) + " of " + std::to_string(line.ticket) + ": "
                    + (stamped(line.item, label) ? "stamped" : "not stamped") + ", shown "
                    + (shown ? enumName(*shown).toStdString() : std::string("nowhere"));
        }
        return text;
    }
    // Selects (as select does), presses the stage button and waits for the lines to reach the
    // stage in the store and on the board.
    void stage(const char* what, const std::function<bool()>& select, const QString& label, const QList<Line>& lines) {
        SCOPED_TRACE(std::string(what) + " " + label.toStdString());
        ASSERT_TRUE(select());
        ASSERT_TRUE(pressAction(label));
        EXPECT_TRUE(settled(
            [&] { return std::ranges::all_of(lines, [&](const Line& line) { return stamped(line.item, label); }); },
            [&] { return std::ranges::all_of(lines, [&](const Line& line) { return showsStage(line, label); }); }))
            << describe(lines, label);
    }
    // The same stage, predicted on the board and queued while the back office is away.
    void stageOffline(const char* what, const std::function<bool()>& select, const QString& label,
                      const QList<Line>& lines) {
        SCOPED_TRACE(std::string(what) + " " + label.toStdString() + " offline");
        const int queuedBefore = OfflineRequestQueue::shared().pendingCount();
        ASSERT_TRUE(select());
        ASSERT_TRUE(pressAction(label));
        EXPECT_TRUE(m_bench.waitUntil([&] {
            return OfflineRequestQueue::shared().pendingCount() == queuedBefore + 1
                   && std::ranges::all_of(lines, [&](const Line& line) {
                          return shownLineStatus(line.ticket, line.item) == statusOf(label);
                      });
        }));
        for (const Line& line : lines) {
            EXPECT_FALSE(stamped(line.item, label)) << line.item;
        }
    }

    // ---- The board against the back office ------------------------------------------------

    // The three lists as the back office gives them now, by id, read by the application's
    // own data source with the stored token.
    [[nodiscard]] static std::optional<TicketsById> fetchedBoard() {
        auto source = serviceLocator().get<OrderRemoteDataSource>();
        const std::optional<QString> token =
            SharedPreferencesService::instance().getValue<QString>(QStringLiteral("accessToken"));
        TicketsById board;
        try {
            for (const auto fetch : {&OrderRemoteDataSource::fetchRecentOrders, &OrderRemoteDataSource::fetchHoldOrders,
                                     &OrderRemoteDataSource::fetchCurrentOrders}) {
                const QList<OrderModel> tickets = QCoro::waitFor(((*source).*fetch)(token));
                for (const OrderModel& ticket : tickets) {
                    board.insertOrAssign(*ticket->id, ticket);
                }
            }
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the back office's board could not be fetched: " << error.what();
            return std::nullopt;
        }
        return board;
    }
    // Every ticket the board shows is the back office's, field by field, and the board
    // shows every current and held ticket the back office has.
    bool boardMatchesTheBackOffice() {
        std::string found;
        const bool same = m_bench.waitUntil([&] {
            found.clear();
            const std::optional<TicketsById> server = fetchedBoard();
            const OrderState state = board();
            const OrderLoaded* shown = loadedBoard(state);
            if (!server || shown == nullptr) {
                found = "no board";
                return false;
            }
            for (const QList<OrderEntity>* list : {&shown->loadedInitialOrders(), &shown->loadedInitialHoldOrders(),
                                                   &shown->loadedInitialRecentOrders()}) {
                for (const OrderEntity& ticket : *list) {
                    const OrderEntity* theirs = server->find(ticket->id.value_or(-1));
                    if (theirs == nullptr) {
                        found += "\n ticket " + std::to_string(ticket->id.value_or(-1)) + " is not the back office's";
                    } else if (const std::string differing = differences(ticket, *theirs); !differing.empty()) {
                        found += "\n ticket " + std::to_string(*ticket->id) + ":" + differing;
                    }
                }
            }
            if (idsOf(shown->loadedInitialOrders()) != sorted(store().shelf(TicketStore::Shelf::current))
                || idsOf(shown->loadedInitialHoldOrders()) != sorted(store().shelf(TicketStore::Shelf::hold))) {
                found += "\n the board's current or held tickets are not the back office's";
            }
            return found.empty();
        });
        if (!same) {
            ADD_FAILURE() << found;
        }
        return same;
    }

    // ---- Signing in ------------------------------------------------------------------------

    bool signInOnScreen(const RootViewBench::Account& account, bool rememberMe) {
        if (!m_bench.waitForVisible(QStringLiteral("loginForm"))) {
            return false;
        }
        if (!typeOnScreen(QStringLiteral("loginUsername"), account.userName)
            || !typeOnScreen(QStringLiteral("loginPassword"), account.password)) {
            return false;
        }
        EXPECT_EQ(fieldText(QStringLiteral("loginUsername")), account.userName);
        EXPECT_EQ(fieldText(QStringLiteral("loginPassword")), account.password);
        m_bench.hideKeyboard();
        QQuickItem* box = m_bench.find(QStringLiteral("loginRememberMe"));
        if (box != nullptr && box->property("checked").toBool() != rememberMe) {
            m_bench.click(box);
        }
        return m_bench.click(QStringLiteral("loginButton"));
    }
    bool chooseBranch(qint64 branchId) {
        const QString tile = QStringLiteral("branchTile_%1").arg(branchId);
        return m_bench.waitForVisible(QStringLiteral("selectBranchPage")) && m_bench.waitForVisible(tile)
               && m_bench.click(tile)
               && m_bench.waitUntil([&] { return m_bench.find(tile)->property("checked").toBool(); })
               && m_bench.click(QStringLiteral("selectBranchButton"));
    }
    [[nodiscard]] static bool signedInAtBranch(qint64 branchId) {
        const UserInformationState state = serviceLocator().get<UserInformationCubit>()->state();
        const UserInformationDefinedState* session = definedSession(state);
        return session != nullptr && session->branch && session->branch->id == QString::number(branchId);
    }

    RootViewBench m_bench;
    engine::ServiceRegistry m_services;
    std::shared_ptr<CountingTone> m_tone = std::make_shared<CountingTone>();
    QElapsedTimer m_lastShiftTap;
};

TEST_F(KitchenShift, AWholeShiftThroughTheViews) {
    // Sign-in with remember me, then the branch whose kitchen the back office keeps.
    ASSERT_TRUE(signInOnScreen(RootViewBench::twoBranchUser(), true));
    ASSERT_TRUE(chooseBranch(kBranchId));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("boardArea")));
    ASSERT_TRUE(m_bench.waitUntil([] { return signedInAtBranch(kBranchId); }));
    EXPECT_EQ(m_bench.app()->pages()->names(), QStringList{"dashboard"});

    // The board holds the sample tickets the store keeps.
    ASSERT_TRUE(boardHoldsTheShelves());
    EXPECT_EQ(m_tone->played, 0);

    // Three orders arrive from the till in one push: they appear, with one tone. The socket's
    // going live brings one silent refetch first; the orders come after it.
    ASSERT_TRUE(m_bench.waitUntil([] { return SocketService::shared().state() == SocketConnectionState::live; }));
    ASSERT_TRUE(m_bench.waitUntil(
        [&] { return m_bench.backOffice().requestsTo(QStringLiteral("ticket/by-order")).size() >= 2; }));
    ASSERT_TRUE(boardHoldsTheShelves());
    StoredTicket withMergedFries;
    withMergedFries.service = QStringLiteral("TAKE AWAY");
    withMergedFries.guest = QStringLiteral("Ava");
    withMergedFries.items = {freshLine(QStringLiteral("Shoestring Fries")),
                             freshLine(QStringLiteral("Shoestring Fries")), freshLine(QStringLiteral("Kids Burger"))};
    StoredTicket atATable;
    atATable.service = QStringLiteral("DINE IN");
    atATable.tableId = store().freeTableIds().value(0);
    atATable.items = {freshLine(QStringLiteral("Caesar Salad")), freshLine(QStringLiteral("Pan-fried Barramundi"))};
    StoredTicket toTakeAway;
    toTakeAway.service = QStringLiteral("TAKE AWAY");
    toTakeAway.guest = QStringLiteral("Sam");
    toTakeAway.items = {freshLine(QStringLiteral("Kids Burger")), freshLine(QStringLiteral("Sticky Date Pudding"))};
    // Stamped as the till stamps an order it sends to the kitchen, so that once done the
    // tickets stand in the board's recent list.
    for (StoredTicket* order : {&withMergedFries, &atATable, &toTakeAway}) {
        order->stamps.preparing = store().now();
    }
    const qint64 merged = store().add(std::move(withMergedFries));
    const qint64 seated = store().add(std::move(atATable));
    const qint64 takeAway = store().add(std::move(toTakeAway));
    ASSERT_GT(m_bench.backOffice().ticketFeed().publish({merged, seated, takeAway}), 0);
    ASSERT_TRUE(boardHoldsTheShelves());
    EXPECT_TRUE(bringIntoView(cardOf(takeAway)));
    EXPECT_TRUE(m_bench.waitUntil([&] { return m_tone->played >= 1; }));
    EXPECT_EQ(m_tone->played, 1);

    // COOK, READY and DONE on a ticket (a tap on its card takes all its lines), an item, a
    // merged line, a multi-selection over two tickets and a bistro group.
    const QStringList stages{QStringLiteral("COOK"), QStringLiteral("READY"), QStringLiteral("DONE")};
    for (const QString& label : stages) {
        stage("a ticket", [&] { return tapCard(cardOf(takeAway)); }, label,
              {{takeAway, lineId(takeAway, 0)}, {takeAway, lineId(takeAway, 1)}});
    }
    for (const QString& label : stages) {
        stage("an item", [&] { return tapRow(cardOf(seated), QStringLiteral("Caesar Salad")); }, label,
              {{seated, lineId(seated, 0)}});
    }
    for (const QString& label : stages) {
        stage("a merged line",
              [&] {
                  return tapRow(cardOf(merged), QStringLiteral("Shoestring Fries")) && m_bench.waitUntil([] {
                      return selection().selectedOrderItems.value_or(QList<OrderItemPair>()).size() == 2;
                  });
              },
              label, {{merged, lineId(merged, 0)}, {merged, lineId(merged, 1)}});
    }
    for (const QString& label : stages) {
        stage("a multi-selection",
              [&] {
                  return tapRow(cardOf(merged), QStringLiteral("Kids Burger"))
                         && tapRow(cardOf(seated), QStringLiteral("Pan-fried Barramundi")) && m_bench.waitUntil([] {
                                return selection().selectedOrderItems.value_or(QList<OrderItemPair>()).size() == 2;
                            });
              },
              label, {{merged, lineId(merged, 2)}, {seated, lineId(seated, 1)}});
    }
    const qint64 inGroup = ticketWhere([](const StoredTicket& ticket) { return ticket.bistroGroupId.has_value(); });
    const qint64 groupId = *store().ticket(inGroup)->bistroGroupId;
    QList<Line> groupLines;
    for (const qint64 id : store().ticketIds()) {
        if (store().ticket(id)->bistroGroupId == groupId) {
            for (const StoredItem& item : store().ticket(id)->items) {
                groupLines.append({id, item.id});
            }
        }
    }
    for (const QString& label : stages) {
        stage(
            "a bistro group", [&] { return tapCard(cardOfGroup(groupId)); }, label, groupLines);
    }
    EXPECT_TRUE(boardHoldsTheShelves());

    // A note on a ticket, typed on the keyboard, then taken back with UNDO TEXT.
    const qint64 party = ticketWhere([](const StoredTicket& ticket) { return ticket.ticketTableIds.size() > 1; });
    ASSERT_FALSE(store().ticket(party)->note.has_value());
    ASSERT_TRUE(doubleTapHeader(cardOf(party)));
    ASSERT_TRUE(pressAction(QStringLiteral("ADD TEXT")));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("addTextContent")));
    ASSERT_TRUE(typeOnScreen(QStringLiteral("addTextField"), QStringLiteral("no chilli, mild")));
    m_bench.hideKeyboard();
    ASSERT_TRUE(m_bench.click(QStringLiteral("addTextSave")));
    EXPECT_TRUE(settled(
        [&] { return store().ticket(party)->note == QStringLiteral("no chilli, mild"); },
        [&] { return shownTicket(party) && shownTicket(party)->fields().note == QStringLiteral("no chilli, mild"); }));
    ASSERT_TRUE(doubleTapHeader(cardOf(party)));
    ASSERT_TRUE(pressAction(QStringLiteral("UNDO TEXT")));
    EXPECT_TRUE(
        settled([&] { return store().ticket(party)->note.value_or(QString()).isEmpty(); },
                [&] { return shownTicket(party) && shownTicket(party)->fields().note.value_or(QString()).isEmpty(); }));

    // A ticket moves to another table, and one on a table stick to another stick.
    const qint64 movingTable = ticketWhere([&](const StoredTicket& ticket) {
        return store().shelfOf(ticket) == TicketStore::Shelf::current && ticket.tableId && !ticket.bistroGroupId
               && ticket.ticketTableIds.isEmpty();
    });
    const QString oldTable = shownTicket(movingTable) && shownTicket(movingTable)->fields().table
                                 ? shownTicket(movingTable)->fields().table->name
                                 : QString();
    ASSERT_TRUE(doubleTapHeader(cardOf(movingTable)));
    ASSERT_TRUE(pressAction(QStringLiteral("CHANGE TABLE")));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("changeTableContent")));
    QString newTable;
    ASSERT_TRUE(m_bench.waitUntil([&] {
        QList<QQuickItem*> tiles;
        collectNamed(m_bench.view()->contentItem(), QStringLiteral("tableTile:"), tiles);
        for (QQuickItem* tile : tiles) {
            const QString name = tile->objectName().mid(QStringLiteral("tableTile:").size());
            if (tile->isVisible() && name != oldTable && store().tableIdByName(name)) {
                newTable = name;
                return true;
            }
        }
        return false;
    }));
    ASSERT_TRUE(standsStill(m_bench.find(QStringLiteral("tableTile:") + newTable)));
    ASSERT_TRUE(m_bench.click(QStringLiteral("tableTile:") + newTable));
    ASSERT_TRUE(m_bench.click(QStringLiteral("changeTableApply")));
    EXPECT_TRUE(settled([&] { return store().ticket(movingTable)->tableId == store().tableIdByName(newTable); },
                        [&] {
                            const std::optional<OrderEntity> shown = shownTicket(movingTable);
                            return shown && shown->fields().table && shown->fields().table->name == newTable;
                        }))
        << newTable.toStdString();

    const qint64 onStick = ticketWhere([](const StoredTicket& ticket) { return ticket.stick.has_value(); });
    ASSERT_TRUE(doubleTapHeader(cardOf(onStick)));
    ASSERT_TRUE(pressAction(QStringLiteral("CHANGE STICK")));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("stickContent")));
    ASSERT_TRUE(standsStill(m_bench.find(QStringLiteral("stickBackspace"))));
    ASSERT_TRUE(m_bench.click(QStringLiteral("stickBackspace")));
    ASSERT_TRUE(m_bench.click(QStringLiteral("stickKey:7")));
    ASSERT_TRUE(m_bench.click(QStringLiteral("stickApply")));
    EXPECT_TRUE(settled(
        [&] {
            return store().ticket(onStick)->stick
                   && store().ticket(onStick)->stick->name == QStringLiteral("TABLE STICK 7");
        },
        [&] {
            const std::optional<OrderEntity> shown = shownTicket(onStick);
            return shown && shown->fields().table && shown->fields().table->name == QStringLiteral("TABLE STICK 7");
        }));
    EXPECT_TRUE(boardHoldsTheShelves());

    // The back office drops off the network. Ten more actions: each is predicted on the
    // board and queued, and the banner says how many wait.
    m_bench.backOffice().setUnreachable(true);
    const qint64 mia = ticketWhere([](const StoredTicket& ticket) { return ticket.guest == QStringLiteral("Mia"); });
    const qint64 jordan =
        ticketWhere([](const StoredTicket& ticket) { return ticket.customer && ticket.customer->id == 9131; });
    const QString fishAndChips = QStringLiteral("Fish & Chips");
    const auto row = [&](qint64 ticket, QString name) {
        return [&, ticket, name] { return tapRow(cardOf(ticket), name); };
    };
    const auto card = [&](qint64 ticket) { return [&, ticket] { return tapCard(cardOf(ticket)); }; };
    QList<Line> jordanLines;
    for (int i = 0; i < 3; ++i) {
        jordanLines.append({jordan, lineId(jordan, i)});
    }
    stageOffline("an item", row(mia, fishAndChips), QStringLiteral("COOK"), {{mia, lineId(mia, 0)}});
    stageOffline("an item", row(mia, QStringLiteral("Shoestring Fries")), QStringLiteral("COOK"),
                 {{mia, lineId(mia, 2)}});
    stageOffline("an item", row(mia, fishAndChips), QStringLiteral("READY"), {{mia, lineId(mia, 0)}});
    stageOffline("a ticket", card(jordan), QStringLiteral("COOK"), jordanLines);
    stageOffline("a ticket", card(jordan), QStringLiteral("READY"), jordanLines);
    stageOffline("an item", row(onStick, QStringLiteral("Kids Burger")), QStringLiteral("COOK"),
                 {{onStick, lineId(onStick, 0)}});
    stageOffline("an item", row(onStick, QStringLiteral("Shoestring Fries")), QStringLiteral("COOK"),
                 {{onStick, lineId(onStick, 1)}});
    stageOffline("an item", row(party, QStringLiteral("Salt & Pepper Calamari")), QStringLiteral("COOK"),
                 {{party, lineId(party, 0)}});
    stageOffline("an item", row(party, QStringLiteral("Sydney Rock Oysters")), QStringLiteral("COOK"),
                 {{party, lineId(party, 1)}});
    ASSERT_TRUE(doubleTapHeader(cardOf(party)));
    ASSERT_TRUE(pressAction(QStringLiteral("ADD TEXT")));
    ASSERT_TRUE(typeOnScreen(QStringLiteral("addTextField"), QStringLiteral("table of ten")));
    m_bench.hideKeyboard();
    ASSERT_TRUE(m_bench.click(QStringLiteral("addTextSave")));
    EXPECT_TRUE(m_bench.waitUntil([&] {
        return OfflineRequestQueue::shared().pendingCount() == 10 && shownTicket(party)
               && shownTicket(party)->fields().note == QStringLiteral("table of ten");
    }));
    EXPECT_FALSE(store().ticket(party)->note.has_value());
    EXPECT_TRUE(m_bench.waitForVisible(QStringLiteral("connectionBanner")));
    EXPECT_TRUE(m_bench.waitUntil([&] {
        return m_bench.text(QStringLiteral("notificationBannerText"))
               == QStringLiteral("Can't reach the server. 10 changes saved — they will sync once it's back.");
    })) << m_bench.text(QStringLiteral("notificationBannerText")).toStdString();

    // The display is closed and started again while the back office is still away. Closing
    // saves the session with its board, as the dashboard does when its window is hidden or
    // the application exits (the host's life-cycle reports that; the bench has no host, so
    // the saver is asked directly). The queue is on disk as the cook made it.
    const QList<QueuedRequest> queued = OfflineRequestQueue::shared().items();
    ASSERT_EQ(queued.size(), 10);
    ASSERT_TRUE(dialogsGone());
    QCoro::waitFor(serviceLocator().get<OfflineSessionSaver>()->saveNow());
    m_bench.stop();
    {
        auto hive = std::make_shared<SqliteLocalHiveService>(m_bench.dataPath());
        QCoro::waitFor(hive->initService());
        HiveQueuedRequestStore disk(hive);
        const QList<QueuedRequest> stored = QCoro::waitFor(disk.load());
        ASSERT_EQ(stored.size(), queued.size());
        for (qsizetype i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].id(), queued[i].id()) << i;
            EXPECT_EQ(stored[i].endpoint(), queued[i].endpoint()) << i;
            EXPECT_EQ(stored[i].body(), queued[i].body()) << i;
        }
    }
    ASSERT_TRUE(m_bench.start({1920, 1080}));
    // The saved session opens the board, with what the cook did.
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("boardArea")));
    ASSERT_TRUE(m_bench.waitUntil([] { return signedInAtBranch(kBranchId); }));
    EXPECT_TRUE(m_bench.waitUntil([&] {
        return OfflineRequestQueue::shared().pendingCount() == 10 && shownTicket(party)
               && shownTicket(party)->fields().note == QStringLiteral("table of ten")
               && shownLineStatus(mia, lineId(mia, 0)) == OrderItemStatus::ready
               && shownLineStatus(onStick, lineId(onStick, 1)) == OrderItemStatus::cook;
    }));
    EXPECT_TRUE(m_bench.waitForVisible(QStringLiteral("connectionBanner")));

    // The back office comes back; a tap on refresh reaches it, and the queue goes out in the
    // order the cook made it.
    m_bench.backOffice().clearRequests();
    m_bench.backOffice().setUnreachable(false);
    ASSERT_TRUE(m_bench.click(QStringLiteral("refreshButton")));
    ASSERT_TRUE(m_bench.waitUntil([] { return OfflineRequestQueue::shared().pendingCount() == 0; }));
    QList<backoffice::RecordedRequest> sent;
    for (const backoffice::RecordedRequest& request : m_bench.backOffice().requests()) {
        if (request.method == "PUT") {
            sent.append(request);
        }
    }
    ASSERT_EQ(sent.size(), queued.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].path, queued[i].endpoint()) << i;
        EXPECT_EQ(sent[i].body, queued[i].body()) << i;
    }
    EXPECT_EQ(store().ticket(party)->note, QStringLiteral("table of ten"));
    EXPECT_TRUE(stamped(lineId(mia, 0), QStringLiteral("READY")));
    EXPECT_TRUE(std::ranges::all_of(jordanLines,
                                    [&](const Line& line) { return stamped(line.item, QStringLiteral("READY")); }));

    // The board the display settles on is the one the back office gives, field by field.
    ASSERT_TRUE(m_bench.waitUntil([&] {
        return !m_bench.isVisible(QStringLiteral("connectionBanner"))
               || !m_bench.text(QStringLiteral("notificationBannerText")).contains(QStringLiteral("changes"));
    }));
    EXPECT_TRUE(boardMatchesTheBackOffice());

    // The customer display for the take-away orders only.
    ASSERT_TRUE(dialogsGone());
    ASSERT_TRUE(m_bench.click(QStringLiteral("appMenuButton")));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("appMenuEntry:customerPage")));
    ASSERT_TRUE(m_bench.click(QStringLiteral("appMenuEntry:customerPage")));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("serviceFilterTile_0")));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("serviceFilterShow")));
    QStringList labels;
    for (int index = 0;; ++index) {
        // A toggle redraws the tiles, so each is looked up afresh.
        const QString name = QStringLiteral("serviceFilterTile_%1").arg(index);
        QQuickItem* tile = m_bench.find(name);
        if (tile == nullptr) {
            break;
        }
        const QString label = tile->property("modelData").toMap().value(QStringLiteral("label")).toString();
        labels.append(label);
        if (label != QStringLiteral("Take Away") && tile->property("ticked").toBool()) {
            ASSERT_TRUE(standsStill(tile));
            ASSERT_TRUE(m_bench.click(tile));
            ASSERT_TRUE(m_bench.waitUntil([&] {
                QQuickItem* redrawn = m_bench.find(name);
                return redrawn != nullptr && !redrawn->property("ticked").toBool();
            }));
        }
    }
    ASSERT_TRUE(labels.contains(QStringLiteral("Take Away"))) << labels.join(u',').toStdString();
    ASSERT_TRUE(m_bench.click(QStringLiteral("serviceFilterShow")));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("customerPage")));
    const QStringList boardPages = m_bench.app()->pages()->names().mid(0, 1);
    EXPECT_EQ(m_bench.app()->pages()->names().value(1), QStringLiteral("customer"));
    auto* customer = qobject_cast<CustomerPagePresenter*>(
        m_bench.find(QStringLiteral("customerPage"))->property("presenter").value<QObject*>());
    ASSERT_NE(customer, nullptr);
    ASSERT_TRUE(m_bench.waitUntil([&] { return !customer->waiting(); }));
    const auto ids = [](const QList<OrderEntity>& orders) {
        QList<qint64> found;
        for (const OrderEntity& order : orders) {
            found.append(order->id.value_or(-1));
        }
        return found;
    };
    // The two take-away orders done in this shift are ready to collect, Mia's is in
    // preparation, and no order of another service shows.
    EXPECT_TRUE(m_bench.waitUntil([&] {
        const QList<qint64> done = ids(customer->doneOrders());
        return done.contains(merged) && done.contains(takeAway) && ids(customer->prepOrders()).contains(mia);
    }));
    for (const OrderEntity& order : customer->prepOrders() + customer->doneOrders()) {
        const StoredTicket* stored = store().ticket(order->id.value_or(-1));
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(stored->service.contains(QStringLiteral("TAKE AWAY"))) << stored->service.toStdString();
    }
    QList<QQuickItem*> cells;
    collectNamed(m_bench.view()->contentItem(), QStringLiteral("customerCell"), cells);
    EXPECT_EQ(cells.size(), customer->prepOrders().size() + customer->doneOrders().size());
    ASSERT_TRUE(dialogsGone());
    ASSERT_TRUE(m_bench.click(QStringLiteral("customerExit")));
    ASSERT_TRUE(m_bench.waitUntil([&] { return m_bench.app()->pages()->names() == boardPages; }));

    // Sign out: the login form comes back with the remembered account.
    ASSERT_TRUE(dialogsGone());
    ASSERT_TRUE(m_bench.click(QStringLiteral("appMenuButton")));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("appMenuEntry:logout")));
    ASSERT_TRUE(m_bench.click(QStringLiteral("appMenuEntry:logout")));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("loginForm")));
    EXPECT_EQ(m_bench.app()->pages()->names(), QStringList{"login"});
    EXPECT_TRUE(m_bench.waitUntil(
        [&] { return fieldText(QStringLiteral("loginPassword")) == RootViewBench::twoBranchUser().password; }));
    EXPECT_EQ(fieldText(QStringLiteral("loginUsername")), RootViewBench::twoBranchUser().userName);
    EXPECT_TRUE(
        m_bench.waitUntil([] { return !definedSession(serviceLocator().get<UserInformationCubit>()->state()); }));
}

TEST_F(KitchenShift, WithTheSocketDroppingEveryFewSecondsNoPushedTicketIsMissing) {
    ASSERT_TRUE(signInOnScreen(RootViewBench::twoBranchUser(), false));
    ASSERT_TRUE(chooseBranch(kBranchId));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("boardArea")));
    ASSERT_TRUE(boardHoldsTheShelves());
    const auto live = [] { return SocketService::shared().state() == SocketConnectionState::live; };
    ASSERT_TRUE(m_bench.waitUntil(live));

    // From now on every connection is cut a second after it opens; the one open now goes
    // at once.
    backoffice::PusherSocketServer& socket = m_bench.backOffice().socket();
    socket.script(backoffice::SocketFaultScript::closingAfter(1000));
    const int acceptedBefore = socket.acceptedCount();
    socket.closeConnections();
    ASSERT_TRUE(m_bench.waitUntil([&] { return !live(); }));

    // Each round: an order pushed while the socket is up, the cook starts the one before,
    // and an order arrives while it is down (its push reaches nobody).
    QList<qint64> pushed;
    int serial = 1;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(m_bench.waitUntil(live));
        const std::optional<qint64> whileUp = backoffice::addArrivingTicket(store(), serial++);
        ASSERT_TRUE(whileUp.has_value());
        pushed.append(*whileUp);
        m_bench.backOffice().ticketFeed().publish({*whileUp});
        if (pushed.size() > 2) {
            const qint64 earlier = pushed.at(pushed.size() - 3);
            stage("a line while the socket comes and goes", [&] { return tapLine(earlier, lineId(earlier, 0)); },
                  QStringLiteral("COOK"), {{earlier, lineId(earlier, 0)}});
        }
        ASSERT_TRUE(m_bench.waitUntil([&] { return !live(); }));
        const std::optional<qint64> whileDown = backoffice::addArrivingTicket(store(), serial++);
        ASSERT_TRUE(whileDown.has_value());
        pushed.append(*whileDown);
        EXPECT_EQ(m_bench.backOffice().ticketFeed().publish({*whileDown}), 0);
    }
    EXPECT_GE(socket.acceptedCount() - acceptedBefore, 3);

    // The socket settles; every order the back office has is on the board, as it has it.
    socket.clearScripts();
    ASSERT_TRUE(m_bench.waitUntil(live));
    for (const qint64 id : pushed) {
        EXPECT_TRUE(m_bench.waitUntil([&] { return shownTicket(id).has_value(); })) << id;
    }
    EXPECT_TRUE(boardHoldsTheShelves());
    EXPECT_TRUE(boardMatchesTheBackOffice());
}

}  // namespace
}  // namespace kds::test
