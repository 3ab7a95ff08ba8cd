// The card presenters and their models: cards keep their presenter (and so their delegate)
// across board changes that leave them alone, a push or a tick signals only what changed,
// the header tells a double tap from a single one on the scheduler, and taps reach the
// board's selection.

#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "features/orders/presentation/pages/board_columns_model.h"
#include "features/orders/presentation/widgets/ticket_card_environment.h"
#include "features/orders/presentation/widgets/ticket_card_list_model.h"
#include "features/orders/presentation/widgets/ticket_card_presenter.h"

#include "support/fake_clock.h"
#include "support/fake_scheduler.h"

#include "card_fixtures.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kds {
namespace {

using namespace test;

class CardModels : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kCardNow);
    std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>(clock.get());
    TicketCardEnvironment environment{scheduler, clock};
    QList<SelectionCommand> sent;

    void SetUp() override {
        environment.setSettings(cardSettings());
        environment.setSelectionSink([this](const SelectionCommand& command) { sent.append(command); });
    }

    static OrderEntity soupTicket(qint64 id, OrderItemStatus status = OrderItemStatus::notdone) {
        return cardTicket(id, {cardLine(id * 10, QStringLiteral("Soup"), status)});
    }
};

TEST_F(CardModels, ACardKeepsItsPresenterWhileOtherTicketsChange) {
    TicketCardListModel model(environment);
    model.setGroups({lone(soupTicket(1)), lone(soupTicket(2)), lone(soupTicket(3))});
    TicketCardPresenter* first = model.presenter(QStringLiteral("order-1"));
    TicketCardPresenter* third = model.presenter(QStringLiteral("order-3"));
    ASSERT_NE(first, nullptr);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy firstHeader(first, &TicketCardPresenter::headerChanged);
    QSignalSpy firstFrame(first, &TicketCardPresenter::frameChanged);
    QSignalSpy firstRows(first->rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy secondRows(model.presenter(QStringLiteral("order-2"))->rows(), &QAbstractItemModel::dataChanged);

    // A push changes ticket 2's line.
    model.setGroups({lone(soupTicket(1)), lone(soupTicket(2, OrderItemStatus::cook)), lone(soupTicket(3))});
    EXPECT_EQ(model.presenter(QStringLiteral("order-1")), first);
    EXPECT_EQ(model.presenter(QStringLiteral("order-3")), third);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(firstHeader.count() + firstFrame.count() + firstRows.count(), 0) << "an unchanged card stays quiet";
    EXPECT_EQ(secondRows.count(), 1);

    // Ticket 2 leaves and ticket 3 moves up: the cards that stay keep their presenters.
    model.setGroups({lone(soupTicket(3)), lone(soupTicket(1))});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.presenterAt(0), third);
    EXPECT_EQ(model.presenterAt(1), first);
    EXPECT_EQ(inserted.count(), 0);
}

TEST_F(CardModels, ATickChangesTheClockAndNothingElse) {
    OrderEntity ticket = soupTicket(1);
    ticket.edit().preparing = minutesBefore(1);
    TicketCardListModel model(environment);
    model.setGroups({lone(ticket), lone(cardTicket(2, {cardLine(20, QStringLiteral("Tea"))}))});
    TicketCardPresenter* card = model.presenterAt(0);
    EXPECT_EQ(card->clockText(), QStringLiteral("01:00"));
    QSignalSpy time(card, &TicketCardPresenter::timeChanged);
    QSignalSpy header(card, &TicketCardPresenter::headerChanged);
    QSignalSpy frame(card, &TicketCardPresenter::frameChanged);
    QSignalSpy rows(card->rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy list(&model, &QAbstractItemModel::dataChanged);

    scheduler->advance(1000);
    EXPECT_EQ(card->clockText(), QStringLiteral("01:01"));
    EXPECT_EQ(time.count(), 1);
    EXPECT_EQ(header.count() + frame.count() + rows.count() + list.count(), 0);
    scheduler->advance(14 * 60 * 1000);
    EXPECT_EQ(card->headerColor(), QColor(0xF7, 0xDE, 0xB9)) << "overdue after 15 minutes";
}

TEST_F(CardModels, OnlyCardsThatRunAgainstTimeWakeTheTicker) {
    OrderEntity settled = soupTicket(1);
    settled.edit().preparing.reset();
    TicketCardListModel model(environment);
    model.setGroups({lone(settled)});
    EXPECT_FALSE(environment.ticker().isRunning());
    OrderEntity started = settled;
    started.edit().preparing = minutesBefore(1);
    model.setGroups({lone(started)});
    EXPECT_TRUE(environment.ticker().isRunning());
    model.setGroups({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(environment.ticker().isRunning());
}

// A view that owns both tears them down in creation order, so the board's environment may go
// before the models of its cards: a ticking card with a header tap pending then goes quietly.
TEST_F(CardModels, CardsMayOutliveTheirEnvironment) {
    auto board = std::make_unique<TicketCardEnvironment>(scheduler, clock);
    auto model = std::make_unique<TicketCardListModel>(*board);
    OrderEntity started = soupTicket(1);
    started.edit().preparing = minutesBefore(1);
    model->setGroups({lone(started)});
    ASSERT_TRUE(board->ticker().isRunning());
    model->presenter(QStringLiteral("order-1"))->tapHeader();
    board.reset();
    model.reset();
    scheduler->advance(TicketCardEnvironment::kDoubleTapMs);
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(CardModels, TheHeaderTellsADoubleTapFromASingleOne) {
    const OrderEntity ticket = soupTicket(1);
    TicketCardPresenter card(environment, lone(ticket));
    using SelectionCommands::Select;
    const SelectionCommand doubleTap =
        Select{.type = OrderSelectionType::order, .selectedOrder = ticket, .ticketActionsOnly = true};

    // A single tap reaches the card once no second tap has come.
    card.tapHeader();
    scheduler->advance(TicketCardEnvironment::kDoubleTapMs - 1);
    EXPECT_TRUE(sent.isEmpty());
    scheduler->advance(1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(std::holds_alternative<SelectionCommands::StartMultiSelectFlat>(sent[0])) << "the card's tap";

    // Two taps within the wait: the double tap alone, never the card's tap.
    sent.clear();
    card.tapHeader();
    scheduler->advance(100);
    card.tapHeader();
    scheduler->advance(1000);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], doubleTap);

    // A header without a double tap passes a tap on at once.
    sent.clear();
    const OrderEntity voidedTicket = cardTicket(2, {cardLine(20, QStringLiteral("Tea"))}, OrderStatus::voided);
    TicketCardPresenter voidCard(environment, lone(voidedTicket));
    voidCard.tapHeader();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], SelectionCommand(Select{.type = OrderSelectionType::order, .selectedOrder = voidedTicket}));
}

TEST_F(CardModels, TapsReachTheBoardsSelectionAndItsChoices) {
    OrderSelectionManagerCubit selection;
    ShowCompletedCubit showCompleted;
    environment.follow(selection, showCompleted);
    const OrderEntity ticket =
        cardTicket(1, {doneAt(cardLine(11, QStringLiteral("Soup"), OrderItemStatus::notdone, 1, 1), minutesBefore(2)),
                       cardLine(12, QStringLiteral("Lamb"), OrderItemStatus::notdone, 1, 2)});
    TicketCardListModel model(environment);
    model.setGroups({lone(ticket), lone(soupTicket(2))});
    TicketCardPresenter* card = model.presenterAt(0);
    TicketCardPresenter* other = model.presenterAt(1);
    ASSERT_EQ(card->rows()->rowCount(), 1);

    QSignalSpy otherFrame(other, &TicketCardPresenter::frameChanged);
    card->tapRow(card->rows()->rows().first().key);
    EXPECT_EQ(selection.state().orderSelectionType, OrderSelectionType::multiItem);
    EXPECT_TRUE(card->rows()->rows().first().selectedBorder);
    EXPECT_TRUE(card->rows()->rows().first().checkMark);
    EXPECT_EQ(otherFrame.count(), 0);

    // The eye shows the finished course on this card only.
    EXPECT_TRUE(card->eyeVisible());
    card->toggleCompleted();
    EXPECT_TRUE(card->completedShown());
    EXPECT_EQ(card->rows()->rowCount(), 2);
    EXPECT_FALSE(other->completedShown());
}

// The ids of the tickets whose cards a list shows, top to bottom ("order-7" is 7).
QList<qint64> shownIds(const TicketCardListModel& model) {
    QList<qint64> ids;
    for (qsizetype row = 0; row < model.rowCount(); ++row)
        ids.append(model.presenterAt(row)->cardKey().section(u'-', 1).toLongLong());
    return ids;
}

QList<OrderGroupEntity> soupCards(const QList<qint64>& ids) {
    QList<OrderGroupEntity> cards;
    for (qint64 id : ids)
        cards.append(lone(cardTicket(id, {cardLine(id * 10, QStringLiteral("Soup"))})));
    return cards;
}

// Many new cards come a few a turn, in their places; what stays, moves or goes changes at
// once, and the list ends with exactly the cards it was last given.
TEST_F(CardModels, ManyNewCardsAreMadeAFewATurnAndEndAsGiven) {
    static_assert(CardPacer::kCardsPerTurn == 4, "the cases count four new cards a turn");
    struct Case {
        const char* what;
        QList<qint64> before;
        QList<qint64> next;
        std::optional<QList<qint64>> newer;  // given in the same turn, while cards are pending
        QList<qint64> firstTurn;             // shown when the change's turn ends
        QList<qint64> last;
    };
    const QList<Case> cases = {
        {"an empty list fills", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, {1, 2, 3, 4}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"a few new cards at once", {1, 2}, {5, 1, 6, 2, 7}, {}, {5, 1, 6, 2, 7}, {5, 1, 6, 2, 7}},
        {"new cards among kept ones, which move at once",
         {1, 2, 3},
         {3, 11, 12, 2, 13, 14, 1, 15},
         {},
         {3, 11, 12, 2, 13, 14, 1},
         {3, 11, 12, 2, 13, 14, 1, 15}},
        {"gone cards go at once", {1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, {}, {7, 8, 9, 10}, {7, 8, 9, 10, 11, 12}},
        {"a newer change replaces the pending one",
         {},
         {1, 2, 3, 4, 5, 6, 7, 8},
         QList<qint64>{20, 3, 1, 2, 9},
         {3, 1, 2},
         {20, 3, 1, 2, 9}},
        {"a newer change that only drops cards", {}, {1, 2, 3, 4, 5, 6}, QList<qint64>{2, 5}, {2}, {2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TicketCardListModel model(environment);
        model.setGroups(soupCards(c.before));
        scheduler->runDue();
        ASSERT_EQ(shownIds(model), c.before);

        model.setGroups(soupCards(c.next));
        if (c.newer)
            model.setGroups(soupCards(*c.newer));
        EXPECT_EQ(shownIds(model), c.firstTurn);
        EXPECT_EQ(model.complete(), c.firstTurn == c.last);
        scheduler->runDue();
        EXPECT_EQ(shownIds(model), c.last);
        EXPECT_TRUE(model.complete());

        TicketCardListModel oneTurn(environment);
        oneTurn.setGroups(soupCards(c.last));
        scheduler->runDue();
        for (qsizetype row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.presenterAt(row)->cardKey(), oneTurn.presenterAt(row)->cardKey());
    }
}

// The budget is the board's: the columns share it, left to right, and a single new card is
// made at once even right after a burst.
TEST_F(CardModels, TheBoardsColumnsShareOneTurnsBudget) {
    TicketCardListModel left(environment);
    TicketCardListModel right(environment);
    left.setGroups(soupCards({1, 2, 3}));
    right.setGroups(soupCards({4, 5, 6}));
    EXPECT_EQ(shownIds(left), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(shownIds(right), (QList<qint64>{4}));
    scheduler->runDue();
    EXPECT_EQ(shownIds(right), (QList<qint64>{4, 5, 6}));

    left.setGroups(soupCards({7, 1, 2, 3}));
    EXPECT_EQ(shownIds(left), (QList<qint64>{7, 1, 2, 3}));
}

// A turn stops early when its cards took long on the clock, and still makes one card.
TEST_F(CardModels, ASlowTurnMakesFewerCards) {
    TicketCardListModel model(environment);
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this] { clock->advance(CardPacer::kTurnBudgetMs); });
    model.setGroups(soupCards({1, 2, 3}));
    EXPECT_EQ(shownIds(model), (QList<qint64>{1}));
    scheduler->advance(0);
    EXPECT_EQ(shownIds(model), (QList<qint64>{1, 2, 3}));
}

// A page's new columns go in empty and then get their cards, so that each card is made (its
// delegate, as a view makes it) once its column is shown, where the turn's budget sees what it
// cost: filled first, the page's first cards all came with their columns, the budget blind.
TEST_F(CardModels, ANewPagesCardsAreMadeUnderTheBudgetAfterTheirColumns) {
    struct Column final : BoardColumnCards {
        explicit Column(TicketCardEnvironment& environment) : cards(environment) {}
        QObject* model() override { return &cards; }
        void setCards(const QList<OrderGroupEntity>& groups, int pageIndex) override {
            cards.setGroups(groups, pageIndex);
        }
        TicketCardListModel cards;
    };
    BoardColumnsModel columns([this] { return std::make_unique<Column>(environment); });
    const auto cardsOf = [&](int column) -> TicketCardListModel& {
        return static_cast<Column*>(columns.column(column))->cards;
    };
    // As a view makes delegates, each card's taking a whole turn's budget.
    QObject::connect(&columns, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        for (int column = first; column <= last; ++column) {
            TicketCardListModel& cards = cardsOf(column);
            clock->advance(CardPacer::kTurnBudgetMs * cards.rowCount());
            QObject::connect(&cards, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int from, int to) {
                clock->advance(CardPacer::kTurnBudgetMs * (to - from + 1));
            });
        }
    });

    columns.setColumns({soupCards({1, 2}), soupCards({3, 4})}, 0);
    EXPECT_EQ(shownIds(cardsOf(0)) + shownIds(cardsOf(1)), (QList<qint64>{1}));
    scheduler->runDue();
    EXPECT_EQ(shownIds(cardsOf(0)), (QList<qint64>{1, 2}));
    EXPECT_EQ(shownIds(cardsOf(1)), (QList<qint64>{3, 4}));
}

}  // namespace
}  // namespace kds
