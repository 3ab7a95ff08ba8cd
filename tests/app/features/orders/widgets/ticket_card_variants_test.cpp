// The three kinds of card (current orders, held tickets, history) built from one builder:
// each situation is drawn on all three and what differs is compared side by side; then the
// history card's clock time in the branch's zone and its double-tap offer.

#include "features/orders/presentation/widgets/ticket_card_builder.h"
#include "features/orders/presentation/widgets/ticket_card_environment.h"
#include "features/orders/presentation/widgets/ticket_card_taps.h"

#include "core/theme/app_color.h"

#include "card_fixtures.h"
#include "support/local_time_zone.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace kds {
namespace {

using namespace test;
using namespace SelectionCommands;

// Draws the same tickets and groups as each card variant, reduces the result to a short text and
// compares it with the text expected for that variant. The order of the entries here is also the
// order of the expected texts in a table row, so the two have to change together. Settings come
// from settingsFor, cards from buildTicketCard at the fixed time kCardNow, and tap results from
// TicketCardTaps. The RecentTicketCard tests build the history variant alone and read its header
// and frame fields directly.
constexpr std::array kVariants{TicketCardVariant::currentOrders, TicketCardVariant::hold,
                               TicketCardVariant::recentOrders};

// There is no default label, so a compiler that checks switches over enums can report a variant
// with no case here. Such a variant would end up with the currentOrders mode.
SelectedCategoryType modeOf(TicketCardVariant variant) {
    switch (variant) {
    case TicketCardVariant::hold:
        return SelectedCategoryType::hold;
    case TicketCardVariant::recentOrders:
        return SelectedCategoryType::recentOrders;
    case TicketCardVariant::currentOrders:
        break;
    }
    return SelectedCategoryType::currentOrders;
}

// Tab and variant are both derived from the one argument, so they agree; setting one alone would
// describe a board that mixes two kinds.
TicketCardSettings settingsFor(TicketCardVariant variant, bool fineDining = false) {
    TicketCardSettings settings = cardSettings(fineDining);
    settings.tab = modeOf(variant);
    settings.variant = variant;
    return settings;
}

// What a situation looks like on one card, as a short text.
using Observe = std::function<QString(TicketCardVariant)>;

QString yesNo(bool value) {
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// "void tap double" with "-" for each one that is off.
QString marksAndTaps(const TicketCard& card) {
    return QStringList{card.header.voidMark ? QStringLiteral("void") : QStringLiteral("-"),
                       card.frame.tapEnabled ? QStringLiteral("tap") : QStringLiteral("-"),
                       card.frame.doubleTapEnabled ? QStringLiteral("double") : QStringLiteral("-")}
        .join(u' ');
}

// Boils a command down to its kind and, for multi-selection, the number of lines it carries, so a
// table row need not spell out whole orders.
QString describe(const std::optional<SelectionCommand>& command) {
    if (!command)
        return QStringLiteral("nothing");
    // The lambda is compiled once for each command type in the variant. Only some of them have
    // type or pairs, so the branches need if constexpr; with a plain if the others would not
    // compile.
    return std::visit(
        [](const auto& c) -> QString {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Select>)
                return c.type == OrderSelectionType::order ? QStringLiteral("ticket") : enumName(c.type);
            else if constexpr (std::is_same_v<C, StartMultiSelectFlat>)
                return QStringLiteral("multi %1").arg(c.pairs.size());
            else if constexpr (std::is_same_v<C, ToggleConstituentsInMultiSelect>)
                return QStringLiteral("toggle %1").arg(c.pairs.size());
            else
                return QStringLiteral("other");
        },
        *command);
}

TEST(TicketCardVariants, OneSituationOnTheThreeBoards) {
    const OrderItemEntity soup = cardLine(11, QStringLiteral("Soup"));
    const OrderItemEntity steak = cardLine(12, QStringLiteral("Steak"));

    OrderEntity longWaiting = cardTicket(1, {soup});
    // Sixty minutes before the build time gives the 01:00:00 that the current-orders header shows;
    // the history header shows a time of day for the same ticket, 18:30.
    longWaiting.edit().preparing = minutesBefore(60);
    const OrderEntity voidNoticed = cardTicket(2, {soup, steak}, OrderStatus::voidNoticed);
    // This group and the next pull group status and ticket status apart. A voided group with a
    // held ticket is marked void only on the current-orders card; an open group ending in a
    // void-noticed ticket is marked only on the other two. The first follows the group, the others
    // the last ticket.
    const OrderGroupEntity voidedGroupHeldTicket =
        bistroCard({inBistro(cardTicket(3, {soup}, OrderStatus::hold), 7, OrderBistroGroupStatus::voided)});
    const OrderGroupEntity openGroupVoidNoticedTicket =
        bistroCard({inBistro(cardTicket(4, {soup}), 8), inBistro(cardTicket(5, {soup}, OrderStatus::voidNoticed), 8)});
    // The dish is the same and only one line is void. The held card adds them up to 2x Soup, while
    // the other two keep a row for each.
    const OrderEntity oneLineVoid =
        cardTicket(6, {cardLine(61, QStringLiteral("Soup")), voided(cardLine(62, QStringLiteral("Soup")))});
    const OrderEntity finishedFirstCourse =
        cardTicket(7, {doneAt(cardLine(71, QStringLiteral("Soup"), OrderItemStatus::notdone, 1, 1), minutesBefore(4)),
                       cardLine(72, QStringLiteral("Steak"), OrderItemStatus::notdone, 1, 2)});
    // The weights differ so that a merged row can be told from separate ones: the history card
    // reads 2x with the first line's 0.50 kg, the others list both weights.
    OrderItemEntity halfKilo = cardLine(81, QStringLiteral("Prawns"));
    halfKilo.weight = 0.5;
    halfKilo.menuWeightUnit = QStringLiteral("kg");
    OrderItemEntity heavier = cardLine(91, QStringLiteral("Prawns"));
    heavier.weight = 0.7;
    heavier.menuWeightUnit = QStringLiteral("kg");
    const OrderGroupEntity weighed =
        bistroCard({inBistro(cardTicket(8, {halfKilo}), 9), inBistro(cardTicket(9, {heavier}), 9)});
    // Bread is the only line of course 1, so the whole course is void-noticed. Under fine dining
    // the held card leaves it out and starts with Lamb.
    const auto noticedBread = voided(cardLine(101, QStringLiteral("Bread"), OrderItemStatus::voidNoticed, 1, 1));
    const OrderGroupEntity noticedCourse = bistroCard({inBistro(
        cardTicket(10, {noticedBread, cardLine(102, QStringLiteral("Lamb"), OrderItemStatus::notdone, 1, 2)}), 11)});
    const OrderEntity unnoticedVoid =
        cardTicket(12, {voided(cardLine(121, QStringLiteral("Soup"), OrderItemStatus::cook))});
    OrderEntity twoCourses = cardTicket(
        13, {doneAt(cardLine(131, QStringLiteral("Oysters"), OrderItemStatus::notdone, 1, 1), minutesBefore(4)),
             cardLine(132, QStringLiteral("Lamb"), OrderItemStatus::notdone, 1, 2)});
    // The ticket started twenty minutes ago and its first course was done four minutes ago; 20 - 4
    // = 16 is the "16m 0s" expected on the first course header.
    twoCourses.edit().preparing = minutesBefore(20);

    const auto card = [](const OrderGroupEntity& group, TicketCardVariant variant, bool fineDining = false,
                         bool showCompleted = false) {
        TicketCardSettings settings = settingsFor(variant, fineDining);
        settings.highlightedMenuItemName = QStringLiteral("Soup");
        return buildTicketCard(group, settings, {}, showCompleted, kCardNow);
    };

    // The observers hold references to the tickets above, so the table must be used within this
    // test, while they are alive.
    struct Case {
        const char* situation;
        Observe observe;
        std::array<const char*, 3> current_held_recent;
    };
    const Case cases[] = {
        {"an hour-old ticket's header",
         [&](TicketCardVariant v) {
             // Each part has a word for being absent, which keeps the positions readable. The last
             // word is ticks(), yes only on the card whose running clock is visible.
             const TicketCard c = card(lone(longWaiting), v);
             return QStringList{c.header.background == AppColor::defaultHeadercolor() ? QStringLiteral("white")
                                                                                      : QStringLiteral("coloured"),
                                c.header.clockVisible ? c.header.clockText : QStringLiteral("no clock"),
                                c.header.timeVisible ? c.header.timeText : QStringLiteral("no time"), yesNo(c.ticks())}
                 .join(u' ');
         },
         {"coloured 01:00:00 no time yes", "white no clock no time no", "white no clock 18:30 no"}},
        {"a void-noticed ticket",
         [&](TicketCardVariant v) { return marksAndTaps(card(lone(voidNoticed), v)); },
         {"void - -", "void tap -", "void tap -"}},
        {"a void-noticed ticket, tapped",
         [&](TicketCardVariant v) { return describe(TicketCardTaps::cardTap(lone(voidNoticed), settingsFor(v), {})); },
         // The held card's multi-selection runs, and declines lines of a void-noticed ticket.
         {"nothing", "ticket", "ticket"}},
        {"a void-noticed ticket, tapped during a multi-selection",
         [&](TicketCardVariant v) {
             // One line of another ticket is already selected, with its status recorded, so a
             // multi-selection is under way. Only the held card then switches to toggling; the
             // other two answer as they do without one.
             OrderSelectionManagerState multi;
             multi.orderSelectionType = OrderSelectionType::multiItem;
             multi.selectedOrderItems = QList<OrderItemPair>{{steak, longWaiting}};
             multi.multiSelectStatus = steak.status;
             return describe(TicketCardTaps::cardTap(lone(voidNoticed), settingsFor(v), multi));
         },
         {"nothing", "toggle 2", "ticket"}},
        {"a void-noticed ticket's row, tapped",
         [&](TicketCardVariant v) {
             const TicketCard c = card(lone(voidNoticed), v);
             return describe(TicketCardTaps::rowTap(c.rowTaps.first(), {}, modeOf(v)));
         },
         {"orderItem", "orderItem", "ticket"}},
        {"a voided group whose last ticket is held",
         [&](TicketCardVariant v) { return marksAndTaps(card(voidedGroupHeldTicket, v)); },
         {"void - -", "- tap -", "- tap -"}},
        {"an open group whose last ticket is void-noticed",
         [&](TicketCardVariant v) { return marksAndTaps(card(openGroupVoidNoticedTicket, v)); },
         {"- tap double", "void tap double", "void tap -"}},
        {"two lines of one dish, one void",
         [&](TicketCardVariant v) { return itemNames(card(lone(oneLineVoid), v)).join(u','); },
         {"1x Soup,1x Soup", "2x Soup", "1x Soup,1x Soup"}},
        {"a finished first course, completed lines not shown",
         [&](TicketCardVariant v) {
             // The eye flag comes first. The history card shows no eye and lists the finished Soup
             // although completed lines were not asked for.
             const TicketCard c = card(lone(finishedFirstCourse), v);
             return yesNo(c.header.eyeVisible) + u' ' + itemNames(c).join(u',');
         },
         {"yes 1x Steak", "yes 1x Steak", "no 1x Soup,1x Steak"}},
        {"a bistro group's one dish weighed twice",
         [&](TicketCardVariant v) {
             QStringList rows;
             for (const TicketCardRow& row : rowsOfKind(card(weighed, v), TicketCardRowKind::item))
                 rows.append(row.quantityText + u' ' + row.weightText);
             return rows.join(u',');
         },
         {"1x 0.50 kg,1x 0.70 kg", "1x 0.50 kg,1x 0.70 kg", "2x 0.50 kg"}},
        {"a bistro set course all void-noticed, fine dining",
         [&](TicketCardVariant v) { return itemNames(card(noticedCourse, v, true)).join(u','); },
         {"1x Bread,1x Lamb", "1x Lamb", "1x Bread,1x Lamb"}},
        {"the summary's highlighted dish",
         [&](TicketCardVariant v) { return yesNo(card(lone(longWaiting), v).rows.first().highlighted); },
         {"yes", "yes", "no"}},
        {"a void line not noticed yet, cooking",
         [&](TicketCardVariant v) {
             // Only white is compared exactly; any other background counts as "status", so this
             // case does not pin the colour itself.
             return card(lone(unnoticedVoid), v).rows.first().background == QColor(Qt::white)
                        ? QStringLiteral("white")
                        : QStringLiteral("status");
         },
         {"white", "white", "status"}},
        {"a fine-dining ticket's course clocks, completed lines shown",
         [&](TicketCardVariant v) {
             // Completed lines are shown to keep the finished course, because both headers are
             // read by index. On the history card the first clock is empty, which leaves the
             // leading space in " no".
             const QList<TicketCardRow> headers =
                 rowsOfKind(card(lone(twoCourses), v, true, true), TicketCardRowKind::courseHeader);
             return QStringList{headers[0].doneClockText, yesNo(headers[1].stopwatchVisible)}.join(u' ');
         },
         {"16m 0s yes", "16m 0s no", " no"}},
        {"the layout numbers",
         [&](TicketCardVariant v) {
             const TicketCardTraits& t = card(lone(longWaiting), v).traits;
             return QStringLiteral("%1/%2 %3/%4 %5 %6")
                 .arg(t.headerSpacing)
                 .arg(t.headerSidePadding)
                 .arg(t.rowVerticalPadding)
                 .arg(t.choicesGap)
                 .arg(yesNo(t.nameOneLine))
                 .arg(yesNo(t.identifierWraps));
         },
         {"0/4 0/3 no no", "4/2 2/5 no no", "4/2 2/5 yes yes"}},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < kVariants.size(); ++i) {
            EXPECT_EQ(c.observe(kVariants[i]), QString::fromUtf8(c.current_held_recent[i]))
                << c.situation << " on the " << enumName(modeOf(kVariants[i])).toStdString() << " board";
        }
    }
}

TEST(TicketCardVariants, TheBoardsModeChoosesTheCard) {
    // Goes full circle: modeOf turns the variant into a mode and ticketCardSettingsOf has to turn
    // it back into the same variant. Without a mode, as checked below, the current-orders card is
    // the fallback.
    for (const TicketCardVariant variant : kVariants) {
        EXPECT_EQ(ticketCardSettingsOf({}, {}, OrderSortMode::defaultOrder, std::nullopt, std::nullopt, modeOf(variant))
                      .variant,
                  variant);
    }
    EXPECT_EQ(
        ticketCardSettingsOf({}, {}, OrderSortMode::defaultOrder, std::nullopt, std::nullopt, std::nullopt).variant,
        TicketCardVariant::currentOrders);
}

TEST(RecentTicketCard, TheHeaderTimeIsTheBranchsAcrossDaylightSaving) {
    // The device runs in another zone: only the branch's counts.
    const ScopedLocalTimeZone device("America/New_York");
    struct Case {
        const char* what;
        // Listed in order of precedence: the header takes done, then voidNoticed, then preparing,
        // and stays empty when none is set.
        std::optional<DateTime> done, voidNoticed, preparing;
        const char* shown;
    };
    // The shown time is UTC plus Sydney's offset on that date: 03:05 + 10 h = 13:05 in July, 03:05
    // + 11 h = 14:05 in March, and 14:30 + 10 h passes midnight to 00:30. Around the change 15:30
    // + 11 h and 16:30 + 10 h both give 02:30.
    const Case cases[] = {
        {"done in July (AEST, +10)", DateTime::utc(2024, 7, 10, 3, 5), std::nullopt, std::nullopt, "13:05"},
        {"done in March (AEDT, +11)", DateTime::utc(2024, 3, 10, 3, 5), std::nullopt, std::nullopt, "14:05"},
        {"done past midnight", DateTime::utc(2024, 7, 10, 14, 30), std::nullopt, std::nullopt, "00:30"},
        // Clocks go back at 03:00 on 7 April 2024: 02:30 comes twice, an hour apart.
        {"the first 02:30 of the change", DateTime::utc(2024, 4, 6, 15, 30), std::nullopt, std::nullopt, "02:30"},
        {"the second 02:30 of the change", DateTime::utc(2024, 4, 6, 16, 30), std::nullopt, std::nullopt, "02:30"},
        {"done wins over void-noticed", DateTime::utc(2024, 7, 10, 3, 5), DateTime::utc(2024, 7, 10, 4, 0),
         std::nullopt, "13:05"},
        {"void-noticed without done", std::nullopt, DateTime::utc(2024, 7, 10, 4, 0), DateTime::utc(2024, 7, 10, 2, 0),
         "14:00"},
        {"only started", std::nullopt, std::nullopt, DateTime::utc(2024, 7, 10, 2, 0), "12:00"},
        {"none of the three", std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        OrderEntity ticket = cardTicket(1, {cardLine(11, QStringLiteral("Soup"))});
        // All three are assigned, empty ones included, so nothing the fixture may have set can
        // supply the time.
        ticket.edit().done = c.done;
        ticket.edit().voidNoticed = c.voidNoticed;
        ticket.edit().preparing = c.preparing;
        TicketCardSettings settings = settingsFor(TicketCardVariant::recentOrders);
        settings.branchTimeZone = QStringLiteral("Australia/Sydney");
        const TicketCard card = buildTicketCard(lone(ticket), settings, {}, false, kCardNow);
        EXPECT_TRUE(card.header.timeVisible) << c.what;
        EXPECT_EQ(card.header.timeText, QString::fromUtf8(c.shown)) << c.what;
    }
    // A branch elsewhere shows its own clock.
    OrderEntity ticket = cardTicket(1, {});
    ticket.edit().done = DateTime::utc(2024, 7, 10, 3, 5);
    EXPECT_EQ(recentTicketTimeText(ticket, QStringLiteral("Europe/London")), QStringLiteral("04:05"));
}

TEST(RecentTicketCard, TheHeaderTakesADoubleTapOnlyWhereItOffersSomething) {
    OrderEntity online =
        cardTicket(1, {cardLine(11, QStringLiteral("Burger"))}, OrderStatus::done, OrderType::takeawayOnline);
    // The variations start as copies of online and are changed through edit(), which leaves online
    // as it was; later cases and the final check still need it unchanged.
    OrderEntity collected = online;
    collected.edit().pickUpPreparingAt = minutesBefore(20);
    collected.edit().pickUpReadyAt = minutesBefore(10);
    collected.edit().pickUpClosedAt = minutesBefore(5);
    OrderEntity voidedOnline = online;
    voidedOnline.edit().status = OrderStatus::voided;
    OrderEntity noticedOnline = online;
    noticedOnline.edit().status = OrderStatus::voidNoticed;
    const OrderEntity dineIn = cardTicket(2, {cardLine(21, QStringLiteral("Soup"))}, OrderStatus::done);
    const OrderGroupEntity group = bistroCard({inBistro(online, 7)});
    struct Case {
        const char* what;
        OrderGroupEntity card;
        // Expected results with showTicketDetailButton off and on. Off, only a pick-up stage still
        // to come earns the double tap, and not inside a group; on, each case here has it.
        bool withoutDetail;
        bool withDetail;
    };
    const Case cases[] = {
        {"online take-away with a stage to come", lone(online), true, true},
        {"online take-away collected", lone(collected), false, true},
        {"voided online take-away", lone(voidedOnline), false, true},
        {"void-noticed online take-away", lone(noticedOnline), false, true},
        {"dine-in", lone(dineIn), false, true},
        {"a bistro group", group, false, true},
    };
    for (const Case& c : cases) {
        // Created anew for each case because the flag is switched on further down; reusing the
        // object would carry it into the next case's first check.
        TicketCardSettings settings = settingsFor(TicketCardVariant::recentOrders);
        EXPECT_EQ(buildTicketCard(c.card, settings, {}, false, kCardNow).frame.doubleTapEnabled, c.withoutDetail)
            << c.what;
        settings.showTicketDetailButton = true;
        EXPECT_EQ(buildTicketCard(c.card, settings, {}, false, kCardNow).frame.doubleTapEnabled, c.withDetail)
            << c.what;
    }
    // Offered on a void-noticed ticket, the double tap selects it for its ticket actions.
    TicketCardSettings detail = settingsFor(TicketCardVariant::recentOrders);
    detail.showTicketDetailButton = true;
    // Compares the whole command, not the short text from describe, so the chosen ticket and
    // ticketActionsOnly are checked too.
    EXPECT_EQ(TicketCardTaps::headerDoubleTap(lone(noticedOnline), detail),
              SelectionCommand(Select{
                  .type = OrderSelectionType::order, .selectedOrder = noticedOnline, .ticketActionsOnly = true}));
    // The pick-up stage that steps by itself offers only the closing.
    TicketCardSettings automatic = settingsFor(TicketCardVariant::recentOrders);
    automatic.pickUpAutoUpdate = true;
    // The detail button is off here, so the ticket that was offered a double tap in the first case
    // of the table has none once automatic stepping is on.
    EXPECT_FALSE(buildTicketCard(lone(online), automatic, {}, false, kCardNow).frame.doubleTapEnabled);
}

}  // namespace
}  // namespace kds
