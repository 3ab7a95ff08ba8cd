// What the taps on a ticket card send to the selection: the item row table, the card tap
// with its multi-selection of open lines, the header double tap and the course headers.

#include "features/orders/presentation/widgets/ticket_card_taps.h"

#include "features/orders/presentation/widgets/ticket_card_builder.h"

#include "card_fixtures.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

using namespace test;
using namespace SelectionCommands;

// The card-tap tests pass no tab of their own, yet expect this one in the command, so
// cardSettings() has to carry the same tab.
constexpr std::optional<SelectedCategoryType> kTab = SelectedCategoryType::currentOrders;

// A selection already under way with one line: its status is copied from that line and its tab is
// kTab, so the state agrees with what it holds.
OrderSelectionManagerState multiSelecting(const OrderItemPair& first) {
    OrderSelectionManagerState state;
    state.orderSelectionType = OrderSelectionType::multiItem;
    state.selectedOrderItems = QList<OrderItemPair>{first};
    state.multiSelectStatus = first.item.status;
    state.multiSelectCategoryType = kTab;
    return state;
}

// rowTap gets the row, the selection and the tab as arguments and returns the command, so each
// case needs no cubit or presenter.
TEST(TicketCardTaps, ItemRowTable) {
    const OrderItemEntity soup = cardLine(11, QStringLiteral("Soup"));
    const OrderItemEntity soupToo = cardLine(12, QStringLiteral("Soup"));
    const OrderEntity open = cardTicket(1, {soup, soupToo});
    const OrderEntity voidedTicket = cardTicket(2, {soup}, OrderStatus::voided);
    // Two lines of the same dish on one ticket: a row that stands for both must send both pairs,
    // with soup as the line tapped.
    const QList<OrderItemPair> members{{soup, open}, {soupToo, open}};
    const OrderItemEntity noticed = cardLine(13, QStringLiteral("Bread"), OrderItemStatus::voidNoticed);
    const OrderItemEntity voidDone = voided(cardLine(14, QStringLiteral("Bread"), OrderItemStatus::done));
    // No case without an override expects a SelectFlatItem, so seeing one shows that the override
    // came through unchanged.
    const SelectionCommand override = SelectFlatItem{members, soup};
    const OrderSelectionManagerState none;
    const OrderSelectionManagerState multi = multiSelecting({cardLine(99, QStringLiteral("Tea")), open});

    // Leaves constituents, group id and override unset, so a row built from it differs from a
    // plain one only in the fields set afterwards.
    const auto plain = [](const OrderEntity& ticket, const OrderItemEntity& item) {
        return TicketCardRowTap{.ticket = ticket, .item = item};
    };
    TicketCardRowTap flat = plain(open, soup);
    flat.flatConstituents = members;
    // Same line and members as the flat row; only the list they sit in and the group id differ,
    // and that alone changes the command expected.
    TicketCardRowTap bistro = plain(open, soup);
    bistro.bistroConstituents = members;
    bistro.bistroGroupId = 7;
    TicketCardRowTap inertWithOverride = plain(open, noticed);
    inertWithOverride.onTapOverride = override;
    // The same soup line is live in the bistro row above, so here it is the ticket's status that
    // makes the row inert. The override then has to win over selecting the ticket.
    TicketCardRowTap bistroOnVoidedTicket = plain(voidedTicket, soup);
    bistroOnVoidedTicket.bistroConstituents = QList<OrderItemPair>{{soup, voidedTicket}};
    bistroOnVoidedTicket.bistroGroupId = 7;
    bistroOnVoidedTicket.onTapOverride = override;

    // An empty sent means that the tap must produce no command at all.
    struct Case {
        const char* situation;
        TicketCardRowTap row;
        OrderSelectionManagerState selection;
        std::optional<SelectionCommand> sent;
    };
    // Most rows appear both with and without a multi-selection. Live rows turn from a start into a
    // toggle, which drops the tab: the flat row goes from StartMultiSelectFlat{kTab, members,
    // soup} to ToggleFlatItemInMultiSelect{members}. Inert lines and voided tickets go from a
    // selection to nothing.
    const Case cases[] = {
        {"voided ticket, no multi-selection", plain(voidedTicket, soup), none,
         Select{.type = OrderSelectionType::order, .selectedOrder = voidedTicket}},
        {"voided line that is done", plain(open, voidDone), none, std::nullopt},
        {"voided line that is done, multi-selection", plain(open, voidDone), multi, std::nullopt},
        {"inert line", plain(open, noticed), none,
         Select{.type = OrderSelectionType::orderItem, .selectedOrder = open, .selectedOrderItem = noticed}},
        {"inert line with the body's override", inertWithOverride, none, override},
        // A bistro row of a voided ticket skips the ticket rule: it is an inert row.
        {"bistro row of a voided ticket", bistroOnVoidedTicket, none, override},
        {"live bistro row", bistro, none, StartMultiSelectWithConstituents{kTab, members, soup}},
        {"live flat row", flat, none, StartMultiSelectFlat{kTab, members, soup}},
        {"live plain row", plain(open, soup), none, StartMultiSelect{kTab, soup, open}},
        {"live bistro row, multi-selection", bistro, multi, ToggleBistroFlatItemInMultiSelect{members}},
        {"live flat row, multi-selection", flat, multi, ToggleFlatItemInMultiSelect{members}},
        {"live plain row, multi-selection", plain(open, soup), multi, ToggleItemInMultiSelect{soup, open}},
        {"inert line, multi-selection", plain(open, noticed), multi, std::nullopt},
        {"voided ticket, multi-selection", plain(voidedTicket, soup), multi, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TicketCardTaps::rowTap(c.row, c.selection, kTab), c.sent) << c.situation;
}

TEST(TicketCardTaps, ACardTapSelectsItsOpenLinesElseTheTicket) {
    const OrderItemEntity soup = cardLine(11, QStringLiteral("Soup"));
    // A line already at cook still counts as open, so the card tap has to gather it along with the
    // soup.
    const OrderItemEntity steak = cardLine(12, QStringLiteral("Steak"), OrderItemStatus::cook);
    const OrderEntity open = cardTicket(1, {soup, steak});
    const QList<OrderItemPair> both{{soup, open}, {steak, open}};

    // The default state has no multi-selection, so the tap starts one with both lines in ticket
    // order and the first of them, soup, as the tapped line.
    EXPECT_EQ(TicketCardTaps::cardTap(lone(open), cardSettings(), {}),
              SelectionCommand(StartMultiSelectFlat{kTab, both, soup}));
    // Soup is already selected, yet the command still lists both lines: cardTap does not subtract
    // what the selection holds.
    EXPECT_EQ(TicketCardTaps::cardTap(lone(open), cardSettings(), multiSelecting({soup, open})),
              SelectionCommand(ToggleConstituentsInMultiSelect{both}));

    // A voided ticket refuses the multi-selection: the tap selects the ticket.
    const OrderEntity voidedTicket = cardTicket(2, {soup}, OrderStatus::voided);
    EXPECT_EQ(TicketCardTaps::cardTap(lone(voidedTicket), cardSettings(), {}),
              SelectionCommand(Select{.type = OrderSelectionType::order, .selectedOrder = voidedTicket}));
    // A voidNoticed ticket differs from a voided one: its card tap does not even select the
    // ticket.
    EXPECT_EQ(TicketCardTaps::cardTap(lone(cardTicket(3, {soup}, OrderStatus::voidNoticed)), cardSettings(), {}),
              std::nullopt);

    // Only void lines: they are the candidates.
    const OrderItemEntity voidSoup = voided(soup);
    // The ticket itself is not voided, only its line, so the rule for voided tickets does not
    // apply.
    const OrderEntity voidLines = cardTicket(4, {voidSoup});
    EXPECT_EQ(TicketCardTaps::cardTap(lone(voidLines), cardSettings(), {}),
              SelectionCommand(StartMultiSelectFlat{kTab, {{voidSoup, voidLines}}, voidSoup}));
}

TEST(TicketCardTaps, ABistroCardTapsAsAGroup) {
    const OrderItemEntity menu =
        cardSetMenu(50, QStringLiteral("Tasting"), {{cardLine(51, QStringLiteral("Kingfish"))}});
    const OrderEntity first = inBistro(cardTicket(1, {menu}), 7);
    const OrderEntity second = inBistro(cardTicket(2, {cardLine(21, QStringLiteral("Soup"))}), 7);
    const OrderGroupEntity group = bistroCard({first, second});
    // Taken from the menu's own package, so the expected pair holds the child line just as the
    // ticket does.
    const OrderItemEntity kingfish = menu.package->courses.first().items.first();

    // On a fine-dining board a set menu counts by its course lines.
    EXPECT_EQ(TicketCardTaps::cardTap(group, cardSettings(true), {}),
              SelectionCommand(StartMultiSelectWithConstituents{
                  kTab, {{kingfish, first}, {second->orderItems.first(), second}}, kingfish}));
    EXPECT_EQ(TicketCardTaps::cardTap(group, cardSettings(false), {}),
              SelectionCommand(
                  StartMultiSelectWithConstituents{kTab, {{menu, first}, {second->orderItems.first(), second}}, menu}));

    // The void sits in the bistro group's status. Unlike a lone voided ticket, which its card tap
    // selects, this card sends nothing.
    const OrderGroupEntity voidedGroup =
        bistroCard({inBistro(cardTicket(1, {menu}), 7, OrderBistroGroupStatus::voided)});
    EXPECT_EQ(TicketCardTaps::cardTap(voidedGroup, cardSettings(false), {}), std::nullopt);
}

TEST(TicketCardTaps, HeaderDoubleTapOffersTicketActions) {
    const OrderEntity open = cardTicket(1, {cardLine(11, QStringLiteral("Soup"))});
    EXPECT_EQ(
        TicketCardTaps::headerDoubleTap(lone(open), cardSettings()),
        SelectionCommand(Select{.type = OrderSelectionType::order, .selectedOrder = open, .ticketActionsOnly = true}));
    // The same ticket inside a bistro group: the command now carries the whole group and the
    // bistroGroup type instead of the order.
    const OrderGroupEntity group = bistroCard({inBistro(open, 7)});
    EXPECT_EQ(TicketCardTaps::headerDoubleTap(group, cardSettings()),
              SelectionCommand(
                  Select{.type = OrderSelectionType::bistroGroup, .selectedGroup = group, .ticketActionsOnly = true}));
    // With no double tap to offer there is nothing to wait for, which is why the presenter can
    // pass a voided ticket's header tap on at once.
    EXPECT_EQ(TicketCardTaps::headerDoubleTap(lone(cardTicket(2, {}, OrderStatus::voided)), cardSettings()),
              std::nullopt);
}

TEST(TicketCardTaps, CourseHeaders) {
    // A fine-dining ticket of two courses; the card's own course header rows carry the taps.
    const OrderItemEntity oysters = cardLine(11, QStringLiteral("Oysters"), OrderItemStatus::notdone, 2, 1);
    const OrderItemEntity lamb = cardLine(12, QStringLiteral("Lamb"), OrderItemStatus::notdone, 1, 2);
    const OrderEntity ticket = cardTicket(1, {oysters, lamb});
    // Built by the real builder, so the test also covers the lines it puts on a header. Fine
    // dining is needed here for the course header rows looked up next.
    const TicketCard card = buildTicketCard(lone(ticket), cardSettings(true), {}, false, kCardNow);
    // rowTaps runs parallel to rows, so a row's index finds its tap. The reference points into
    // card, which must stay alive as long as first is used.
    const TicketCardRowTap& first =
        card.rowTaps[card.rows.indexOf(rowsOfKind(card, TicketCardRowKind::courseHeader)[0])];
    EXPECT_EQ(TicketCardTaps::courseHeaderTap(first, {}, kTab),
              SelectionCommand(StartMultiSelectFlat{kTab, {{oysters, ticket}}, oysters}));
    // Lamb, from the other course, is selected, but the toggle carries only the tapped header's
    // own line.
    EXPECT_EQ(TicketCardTaps::courseHeaderTap(first, multiSelecting({lamb, ticket}), kTab),
              SelectionCommand(ToggleConstituentsInMultiSelect{{{oysters, ticket}}}));

    // A copy, because first serves again below; the expected command takes the ticket from this
    // copy, with its changed status.
    TicketCardRowTap onVoidedTicket = first;
    onVoidedTicket.ticket.edit().status = OrderStatus::voided;
    EXPECT_EQ(TicketCardTaps::courseHeaderTap(onVoidedTicket, {}, kTab),
              SelectionCommand(Select{.type = OrderSelectionType::order, .selectedOrder = onVoidedTicket.ticket}));

    // A bistro course acts only with lines and a group id, and knows no voided-ticket rule.
    TicketCardRowTap bistro = first;
    // Only the row's own ticket is voided below. The pairs gathered by the builder still hold the
    // ticket as it was, so the expected command names the unchanged one.
    bistro.bistroCourse = true;
    bistro.bistroGroupId = 7;
    bistro.ticket.edit().status = OrderStatus::voided;
    EXPECT_EQ(TicketCardTaps::courseHeaderTap(bistro, {}, kTab),
              SelectionCommand(StartMultiSelectWithConstituents{kTab, {{oysters, ticket}}, oysters}));
    // The lines stay in place, so the missing group id alone must stop the tap.
    bistro.bistroGroupId.reset();
    EXPECT_EQ(TicketCardTaps::courseHeaderTap(bistro, {}, kTab), std::nullopt);
}

}  // namespace
}  // namespace kds
