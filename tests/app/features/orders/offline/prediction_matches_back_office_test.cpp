// The board's prediction against the back office, which stands in for the server: a run of
// actions, each predicted on the board as fetched, then sent as the offline queue would
// send it (its queued request, through the queue's HTTP sender) to the in-process back
// office over loopback, and the predicted tickets compared field by field with the tickets
// the board fetches afterwards (the fields of ticket_fields.h).

#include "app/features/orders/datasources/order_data_source_fixture.h"
#include "core/services/queued_request_sender.h"
#include "features/orders/presentation/helpers/offline_order_action.h"

#include "ticket_fields.h"
#include "ticket_store.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kds::test {
namespace {

using backoffice::StoredBistroGroup;
using backoffice::StoredCourse;
using backoffice::StoredItem;
using backoffice::StoredTicket;
using backoffice::TicketStore;

// 19:30 UTC is where every test's clock begins. runAndCompare moves it on before each step, so
// step one runs at 19:31 and step two at 19:32, while the stamps set by addTickets lie before it,
// at 19:10.
const qint64 kStartMs = DateTime::utc(2024, 5, 3, 19, 30).msSinceEpoch();
// A whole minute between steps gives each step a time of its own, so a stamp left by an earlier
// step or by addTickets can't pass for a new one.
constexpr qint64 kMinuteMs = 60'000;

// One entry of a scenario. The name only labels failures through SCOPED_TRACE; the action is asked
// twice, first for its prediction and then for the request to send.
struct Step {
    std::string name;
    OfflineOrderAction action;
};

// Each test fills the store in SetUp, looks up the ids it needs and hands one list of steps to
// runAndCompare. The store isn't reset between steps, so a step starts from whatever the earlier
// ones left on the server. The server's clock and the prediction both take their time from
// m_nowMs, which lets their stamps be compared exactly.
class PredictionMatchesBackOfficeTest : public OrderDataSourceTest {
protected:
    void SetUp() override {
        OrderDataSourceTest::SetUp();
        m_token = m_backOffice.auth().issue().accessToken;
        // The token is needed in two places: fetchBoard passes m_token itself, while the queue's
        // sender is only given the preferences.
        m_preferences->seed("accessToken", m_token);
        // The lambda reads m_nowMs at each call, so advancing the member moves the server's time
        // with no need to set the clock again.
        store().setClock([this] { return m_nowMs; });
        // Clearing comes before addTickets so that its tickets are the only ones on the board. The
        // tables are still found by name afterwards.
        store().clear();
        addTickets();
    }

    TicketStore& store() { return m_backOffice.tickets(); }

    // The lookup result is dereferenced at once, so the name must be an area the store knows; the
    // same holds for tables below.
    [[nodiscard]] qint64 areaId(const char* name) { return *store().areaIdByName(QString::fromLatin1(name)); }
    [[nodiscard]] qint64 tableId(const char* name) { return *store().tableIdByName(QString::fromLatin1(name)); }

    // Builds an unsaved line with no id and no preparing stamp. Passing {} for cooking leaves that
    // stamp unset, as for the wine, which has only a done stamp.
    static StoredItem line(const char* name, std::optional<qint64> cooking = std::nullopt,
                           std::optional<qint64> done = std::nullopt) {
        StoredItem item;
        item.menuName = QString::fromLatin1(name);
        item.stamps.cooking = cooking;
        item.stamps.done = done;
        return item;
    }

    void addTickets() {
        // Twenty minutes before the start, that is 19:10, so no seeded stamp equals the time of a
        // step.
        const qint64 earlier = kStartMs - 20 * kMinuteMs;

        // Under way at T3: soup cooking, salad waiting, chips voided, a set menu with its first
        // course out, wine done.
        StoredTicket underWay;
        underWay.service = QStringLiteral("DINE IN");
        underWay.tableId = tableId("T3");
        underWay.stamps.preparing = earlier;
        underWay.stamps.cooking = earlier;
        StoredItem salad = line("Salad");
        salad.stamps.preparing = earlier;
        StoredItem chips = line("Chips");
        // Voided but never noticed, which gives the void notice steps a line to work on and leaves
        // a voided line waiting when the ticket is done.
        chips.isVoid = true;
        StoredItem tasting = line("Tasting", earlier);
        tasting.menuPackage = 2;
        // Kingfish is already done and Lamb has no stamps, so finishing Lamb alone completes the
        // last open course line of the set menu.
        tasting.courses = {StoredCourse{QStringLiteral("Entree"), 1, {line("Kingfish", earlier, earlier)}},
                           StoredCourse{QStringLiteral("Main"), 2, {line("Lamb")}}};
        // The order is relied on by lineId: 0 is soup, 1 salad, 2 chips, 3 the set menu and 4
        // wine. Inserting a line in front would point the tests at other dishes.
        underWay.items = {line("Soup", earlier), salad, chips, tasting, line("Wine", {}, earlier)};
        m_underWay = store().add(underWay);

        // Voided after it was sent.
        StoredTicket voided;
        voided.service = QStringLiteral("TAKE AWAY");
        voided.guest = QStringLiteral("Mia");
        // Only the ticket carries the void flag; its two lines are not voided themselves.
        voided.isVoid = true;
        voided.stamps.preparing = earlier;
        voided.items = {line("Burger", earlier), line("Fries")};
        m_voided = store().add(voided);

        // Bistro group B9: two tickets at T6.
        StoredBistroGroup group;
        group.code = QStringLiteral("B9");
        group.person = 3;
        // The group goes in before its tickets because each of them stores the group's id.
        m_group = store().addBistroGroup(group);
        // Uneven tickets, two lines and then one, let the steps cover part of the group, one whole
        // ticket of it, or all three lines. None of the lines has a stamp at the start.
        for (const auto& names :
             {std::vector<const char*>{"Oysters", "Calamari"}, std::vector<const char*>{"Barramundi"}}) {
            StoredTicket ticket;
            ticket.service = QStringLiteral("DINE IN");
            ticket.tableId = tableId("T6");
            ticket.bistroGroupId = m_group;
            ticket.stamps.preparing = earlier;
            for (const char* name : names) {
                ticket.items.push_back(line(name));
            }
            // Kept in the order added: index 0 has Oysters and Calamari, index 1 has Barramundi.
            m_groupTickets.append(store().add(ticket));
        }

        // A take-away with two dishes.
        StoredTicket takeAway;
        takeAway.service = QStringLiteral("TAKE AWAY");
        takeAway.guest = QStringLiteral("Sam");
        takeAway.stamps.preparing = earlier;
        takeAway.items = {line("Fish"), line("Chips")};
        m_takeAway = store().add(takeAway);
    }

    // The item id of the ticket's line (course -1: a top-level line; else a course line of it).
    [[nodiscard]] qint64 lineId(qint64 ticket, int index, int course = -1, int courseLine = 0) {
        // Ids are read back from the stored ticket because line() sets none, so this works only
        // after add(). For example, ticket m_underWay with index 3 and course 1 gives
        // items[3].courses[1].items[0], the Lamb. The indices aren't checked and must exist.
        const StoredItem& item = store().ticket(ticket)->items[static_cast<std::size_t>(index)];
        return course < 0
                   ? item.id
                   : item.courses[static_cast<std::size_t>(course)].items[static_cast<std::size_t>(courseLine)].id;
    }

    // The destination as an entity, with the ids as decimal strings; the table action carries it
    // next to the same ids as numbers.
    [[nodiscard]] TableEntity sessionTable(const char* name, const char* area) {
        TableEntity table;
        table.id = QString::number(tableId(name));
        table.areaId = QString::number(areaId(area));
        table.name = QString::fromLatin1(name);
        table.areaName = QString::fromLatin1(area);
        return table;
    }

    // The board as fetched: the recent, then the held, then the current tickets by id, the
    // later copy of an id winning, as the board builds it.
    TicketsById fetchBoard() {
        TicketsById board;
        // The braced list is evaluated from left to right, and all three fetches are made before
        // the first ticket is inserted. Changing the order changes which copy of a ticket wins.
        for (const SourceCall& call :
             {finished(m_source->fetchRecentOrders(m_token)), finished(m_source->fetchHoldOrders(m_token)),
              finished(m_source->fetchCurrentOrders(m_token))}) {
            // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a
            // value. A failed fetch is reported with its error kind and then adds no tickets.
            EXPECT_TRUE(call->orders) << call->errorKind();
            for (const OrderModel& ticket : call->orders.value_or(QList<OrderModel>())) {
                board.insertOrAssign(*ticket->id, ticket);
            }
        }
        return board;
    }

    QueuedSendOutcome send(const QueuedRequest& request) {
        // Shared with the coroutine, so that a reply arriving after the wait has given up still
        // writes to live memory.
        auto outcome = std::make_shared<std::optional<QueuedSendOutcome>>();
        // The task is dropped on purpose: a QCoro task starts at once and runs on without being
        // awaited, and the result comes back through outcome.
        driveSend(request, outcome);
        EXPECT_TRUE(spinUntil([&] { return outcome->has_value(); }));
        // With no result in time this returns unreachable, which also fails the caller's check for
        // sent.
        return outcome->value_or(QueuedSendOutcome::unreachable);
    }

    // Runs the steps in order and stops at the first one that predicts nothing, isn't sent or
    // loses a ticket, because later steps build on it. Field differences don't stop the run, so
    // each differing ticket is reported.
    void runAndCompare(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            // The time moves before both the prediction and the send, so the two stamp the same
            // instant.
            m_nowMs += kMinuteMs;
            const DateTime now = *DateTime::fromMsSinceEpoch(m_nowMs);
            // Predicting from a freshly fetched board means an error in one step's prediction
            // isn't carried into the next.
            const auto predicted = step.action.predict(fetchBoard(), now);
            // An empty prediction must fail here, or the loop below would compare nothing and the
            // step would pass.
            ASSERT_TRUE(predicted && !predicted->isEmpty());
            ASSERT_EQ(send(step.action.toQueuedRequest(*predicted, now.toLocal())), QueuedSendOutcome::sent);
            const TicketsById after = fetchBoard();
            for (const OrderEntity& ticket : *predicted) {
                const OrderEntity* server = after.find(*ticket->id);
                // Guards the dereference below, and requires that the ticket is still on one of
                // the three fetched lists after the step.
                ASSERT_NE(server, nullptr) << "ticket " << *ticket->id << " is not on the server's board";
                const std::string found = differences(ticket, *server);
                EXPECT_TRUE(found.empty()) << "ticket " << *ticket->id << ":" << found;
            }
        }
    }

    QString m_token;
    // The one source of time for the server's clock and the predictions.
    qint64 m_nowMs = kStartMs;
    qint64 m_underWay = 0;
    qint64 m_voided = 0;
    qint64 m_group = 0;
    QList<qint64> m_groupTickets;
    qint64 m_takeAway = 0;

private:
    // The parameters are taken by value because the coroutine can outlive the call in send();
    // references would dangle after its first suspension.
    QCoro::Task<void> driveSend(QueuedRequest request, std::shared_ptr<std::optional<QueuedSendOutcome>> outcome) {
        // The sender lives in the coroutine's frame, so it lasts until the reply is in. Its
        // lambdas hold their own copies of the two pointers and don't use the fixture.
        HttpQueuedRequestSender sender(
            [api = m_shared]() -> APIService& { return *api; },
            [preferences = m_preferences]() -> SharedPreferencesService& { return *preferences; });
        const QueuedSendResult result = co_await sender.send(std::move(request));
        *outcome = result.outcome;
    }
};

TEST_F(PredictionMatchesBackOfficeTest, EveryStageOnEveryTargetAsTheServerAnswersIt) {
    using S = OrderStage;
    const qint64 soup = lineId(m_underWay, 0);
    const qint64 salad = lineId(m_underWay, 1);
    const qint64 chips = lineId(m_underWay, 2);
    const qint64 kingfish = lineId(m_underWay, 3, 0);
    const qint64 lamb = lineId(m_underWay, 3, 1);
    const qint64 oysters = lineId(m_groupTickets[0], 0);
    const qint64 calamari = lineId(m_groupTickets[0], 1);
    const qint64 barramundi = lineId(m_groupTickets[1], 0);
    const qint64 fish = lineId(m_takeAway, 0);
    // Index 1 of the take-away is its Chips line; the name chips above already means the voided
    // line of the T3 ticket.
    const qint64 fries = lineId(m_takeAway, 1);
    // The order matters, as most reverts undo what an earlier step did. Lamb is done at 19:33,
    // which completes the set menu, and taken back at 19:34. In the group, holding Oysters and
    // Calamari leaves Barramundi live; holding that too covers all three lines, and only then is
    // the group expected to be held. A trailing true marks a revert.
    runAndCompare({
        // Lines on their own: the ticket does not follow a single line.
        {"one line ready", OfflineStageAction::items(S::ready, {soup})},
        {"one line cooking", OfflineStageAction::items(S::cook, {salad})},
        {"the last course line done finishes the set menu", OfflineStageAction::items(S::done, {lamb})},
        {"a set menu back from done", OfflineStageAction::items(S::done, {lamb}, true)},
        {"a set menu line passes cooking on", OfflineStageAction::items(S::cook, {lineId(m_underWay, 3)})},
        // The ticket: every stage and its revert.
        {"ticket held", OfflineStageAction::ticket(S::hold, m_underWay)},
        {"ticket back from hold", OfflineStageAction::ticket(S::hold, m_underWay, true)},
        {"ticket done with a voided line waiting", OfflineStageAction::ticket(S::done, m_underWay)},
        {"the voided line noticed", OfflineStageAction::items(S::voidNotice, {chips})},
        {"its notice reverted", OfflineStageAction::items(S::voidNotice, {chips}, true)},
        {"ticket back from done", OfflineStageAction::ticket(S::done, m_underWay, true)},
        {"ticket ready", OfflineStageAction::ticket(S::ready, m_underWay)},
        {"ticket back from ready", OfflineStageAction::ticket(S::ready, m_underWay, true)},
        {"ticket void notice changes no line", OfflineStageAction::ticket(S::voidNotice, m_underWay)},
        {"ticket void notice reverted", OfflineStageAction::ticket(S::voidNotice, m_underWay, true)},
        {"ticket back from cooking", OfflineStageAction::ticket(S::cook, m_underWay, true)},
        {"ticket cooking", OfflineStageAction::ticket(S::cook, m_underWay)},
        // A voided ticket's lines are not stamped.
        {"voided ticket done", OfflineStageAction::ticket(S::done, m_voided)},
        {"voided ticket noticed", OfflineStageAction::ticket(S::voidNotice, m_voided)},
        // Item lines of a bistro group roll the group up over all its tickets.
        {"group cooking", OfflineStageAction::group(S::cook, m_group)},
        {"group ready", OfflineStageAction::group(S::ready, m_group)},
        {"one ticket's lines held", OfflineStageAction::items(S::hold, {oysters, calamari})},
        {"every live line held holds the group", OfflineStageAction::items(S::hold, {barramundi})},
        {"lines of two tickets back from hold", OfflineStageAction::items(S::hold, {oysters, barramundi}, true)},
        {"group held", OfflineStageAction::group(S::hold, m_group)},
        {"group back from hold", OfflineStageAction::group(S::hold, m_group, true)},
        {"every line done finishes the group", OfflineStageAction::items(S::done, {oysters, calamari, barramundi})},
        {"one line back from done", OfflineStageAction::items(S::done, {barramundi}, true)},
        {"group done", OfflineStageAction::group(S::done, m_group)},
        {"group back from done", OfflineStageAction::group(S::done, m_group, true)},
        {"group void notice", OfflineStageAction::group(S::voidNotice, m_group)},
        {"group void notice reverted", OfflineStageAction::group(S::voidNotice, m_group, true)},
        {"group back from ready", OfflineStageAction::group(S::ready, m_group, true)},
        {"group back from cooking", OfflineStageAction::group(S::cook, m_group, true)},
        // Two lines held one by one hold the ticket; lines of two tickets in one action.
        {"one of two held", OfflineStageAction::items(S::hold, {fish})},
        {"both held", OfflineStageAction::items(S::hold, {fries})},
        {"take-away back from hold", OfflineStageAction::ticket(S::hold, m_takeAway, true)},
        {"lines of two tickets cooking", OfflineStageAction::items(S::cook, {fish, kingfish})},
        {"lines back from cooking", OfflineStageAction::items(S::cook, {fish, kingfish}, true)},
    });
}

// Starts again from freshly added tickets, so nothing done in the stage test is seen here.
TEST_F(PredictionMatchesBackOfficeTest, PickUpNotesTablesAndSticksAsTheServerAnswersThem) {
    const qint64 kingfish = lineId(m_underWay, 3, 0);
    // Steps on one ticket form a chain: the take-away goes through the pick-up stages before it
    // gets its notes, and the T3 ticket moves to T2, then to stick 12, then off it through a blank
    // stick name. The note with & and < would differ if the characters were altered on the way. In
    // a note action the flag tells whether the id is a line's or a ticket's; in a table action
    // isBistroGroup makes it a group's.
    runAndCompare({
        {"pick-up preparing", OfflinePickUpAction{PickUpStage::preparing, m_takeAway}},
        {"pick-up ready", OfflinePickUpAction{PickUpStage::ready, m_takeAway}},
        {"pick-up closed", OfflinePickUpAction{PickUpStage::closed, m_takeAway}},
        {"ticket note", OfflineNoteAction{false, m_takeAway, QStringLiteral("No onions & <garlic>")}},
        {"ticket note cleared", OfflineNoteAction{false, m_takeAway, std::nullopt}},
        {"course line note", OfflineNoteAction{true, kingfish, QStringLiteral("Lightly seared")}},
        {"to another table", OfflineTableAction{.id = m_underWay,
                                                .tableId = tableId("T2"),
                                                .areaId = areaId("Main Dining"),
                                                .table = sessionTable("T2", "Main Dining")}},
        {"onto a stick", OfflineTableAction{.id = m_underWay,
                                            .isStick = true,
                                            .areaId = areaId("Terrace"),
                                            .tableName = QStringLiteral("12"),
                                            .table = OfflineTableAction::stickDestination(
                                                QStringLiteral("Terrace"), areaId("Terrace"), QStringLiteral("12"))}},
        {"off the stick", OfflineTableAction{.id = m_underWay, .isStick = true, .tableName = QStringLiteral(" ")}},
        {"off any table", OfflineTableAction{.id = m_takeAway}},
        {"group to a table", OfflineTableAction{.id = m_group,
                                                .isBistroGroup = true,
                                                .tableId = tableId("P2"),
                                                .areaId = areaId("Terrace"),
                                                .table = sessionTable("P2", "Terrace")}},
        {"group onto a stick", OfflineTableAction{.id = m_group,
                                                  .isBistroGroup = true,
                                                  .isStick = true,
                                                  .tableName = QStringLiteral("4"),
                                                  .table = OfflineTableAction::stickDestination(
                                                      std::nullopt, std::nullopt, QStringLiteral("4"))}},
    });
}

}  // namespace
}  // namespace kds::test
