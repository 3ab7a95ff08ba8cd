// The ticket card as it is derived from its tickets: the header (overdue colours, clocks,
// marks, chip, pick-up block, eye), the four bodies with their merged rows, hidden lines,
// course headers and course clocks, and the marks of preparing lines against the clock.

#include "features/orders/presentation/widgets/ticket_card_builder.h"

#include "core/theme/app_color.h"

#include "card_fixtures.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

using namespace test;

// Builds ticket cards from fixture tickets at a fixed moment and checks the derived values,
// without drawing anything. Each test shapes one ticket or bistro group, passes it through build()
// and reads the resulting header, frame, rows and row taps. Start and done times are set relative
// to kCardNow, so expected clock texts follow by subtraction. Rows and their taps share indexes,
// which the merging tests use to check what a tap on a merged row acts upon. One test also
// advances a finished card with applyTicketCardTime instead of building it again.
const QColor kOverdue(0xF7, 0xDE, 0xB9);
// Both colours are spelled out as numbers, so a changed header colour fails the threshold test
// instead of being followed silently.
const QColor kCritical(0xE9, 0x85, 0x85);

// The defaults give a card with completed lines hidden, nothing selected and the clock at
// kCardNow. A test therefore names only the arguments it is about.
TicketCard build(const OrderGroupEntity& group, const TicketCardSettings& settings = cardSettings(),
                 bool showCompleted = false, const DateTime& now = kCardNow,
                 const OrderSelectionManagerState& selection = {}) {
    return buildTicketCard(group, settings, selection, showCompleted, now);
}

TEST(TicketCardHeader, OverdueColoursAtTheThresholds) {
    // The waiting time is in seconds but both thresholds are in minutes, which lets the rows sit
    // one second on either side of a limit.
    struct Case {
        qint64 secondsWaiting;
        qint64 overtime;
        qint64 warning;
        QColor background;
        QColor identifier;
    };
    // Thresholds are inclusive: 899 seconds is still normal and 900 is overdue at 15 minutes,
    // while 1799 is overdue and 1800 critical at 30. In the row with the limits swapped, 720
    // seconds has passed the critical 10 minutes but not the overdue 15, and the critical colour
    // still applies.
    const Case cases[] = {
        {14 * 60 + 59, 15, 30, AppColor::defaultHeadercolor(), AppColor::orderNumberColorOnDefaultHeaderColor()},
        {15 * 60, 15, 30, kOverdue, AppColor::orderNumberColorOnOverTime()},
        {30 * 60 - 1, 15, 30, kOverdue, AppColor::orderNumberColorOnOverTime()},
        {30 * 60, 15, 30, kCritical, AppColor::orderNumberColorOnWarning()},
        // A critical threshold configured below the overdue one wins: it is tested first.
        {12 * 60, 15, 10, kCritical, AppColor::orderNumberColorOnWarning()},
        // A start ahead of the device's clock is not overdue.
        {-120, 15, 30, AppColor::defaultHeadercolor(), AppColor::orderNumberColorOnDefaultHeaderColor()},
    };
    for (const Case& c : cases) {
        OrderEntity ticket = cardTicket(1, {cardLine(11, QStringLiteral("Soup"))});
        // A negative wait places the start two minutes after kCardNow, as in the last row.
        ticket.edit().preparing = secondsBefore(c.secondsWaiting);
        TicketCardSettings settings = cardSettings();
        settings.overtimeMinutes = c.overtime;
        settings.warningOvertimeMinutes = c.warning;
        const TicketCard card = build(lone(ticket), settings);
        EXPECT_EQ(card.header.background, c.background) << c.secondsWaiting;
        EXPECT_EQ(card.header.identifierColor, c.identifier) << c.secondsWaiting;
    }
}

TEST(TicketCardHeader, ColoursCountFromTheFinishedCourseWhileTheClockCountsFromTheStart) {
    // Course 1 is finished through its single line and course 2 is open, so the ticket has two
    // possible starting points for measuring: 20 minutes ago and 4 minutes ago.
    OrderEntity ticket =
        cardTicket(1, {doneAt(cardLine(11, QStringLiteral("Soup"), OrderItemStatus::notdone, 1, 1), minutesBefore(4)),
                       cardLine(12, QStringLiteral("Steak"), OrderItemStatus::notdone, 1, 2)});
    ticket.edit().preparing = minutesBefore(20);
    const TicketCard open = build(lone(ticket));
    // The colours measure from the end of the finished course, here 4 minutes, and not from the
    // ticket's start. The clock text below still counts the full 20 minutes.
    EXPECT_EQ(open.timing.headerElapsedStart, minutesBefore(4));
    EXPECT_EQ(open.header.background, AppColor::defaultHeadercolor());
    EXPECT_TRUE(open.header.clockVisible);
    EXPECT_EQ(open.header.clockText, QStringLiteral("20:00"));

    // Once every course is done nothing is measured, but the clock still runs.
    ticket.edit().orderItems[1] = doneAt(ticket->orderItems[1], minutesBefore(1));
    const TicketCard finished = build(lone(ticket));
    // With no open course left there is no starting point at all, and the header falls back to its
    // default colour however old the ticket is.
    EXPECT_EQ(finished.timing.headerElapsedStart, std::nullopt);
    EXPECT_EQ(finished.header.background, AppColor::defaultHeadercolor());
    EXPECT_EQ(finished.header.clockText, QStringLiteral("20:00"));
}

TEST(TicketCardHeader, VoidMarksTapsAndDoubleTaps) {
    // The clock needs no column of its own: it is expected to be visible exactly when the void
    // mark is not.
    struct Case {
        const char* what;
        OrderGroupEntity group;
        bool voidMark;
        bool tapEnabled;
        bool doubleTapEnabled;
    };
    const OrderItemEntity soup = cardLine(11, QStringLiteral("Soup"));
    // A voided ticket still accepts a tap but no double tap, and once the void is noticed it
    // accepts neither. A voided group differs from a voided single ticket in that its plain tap is
    // off as well.
    const Case cases[] = {
        {"open ticket", lone(cardTicket(1, {soup})), false, true, true},
        {"voided ticket", lone(cardTicket(1, {soup}, OrderStatus::voided)), true, true, false},
        {"void-noticed ticket", lone(cardTicket(1, {soup}, OrderStatus::voidNoticed)), true, false, false},
        {"voided group", bistroCard({inBistro(cardTicket(1, {soup}), 7, OrderBistroGroupStatus::voided)}), true, false,
         false},
        // A group is judged by its own status, not its tickets'.
        {"open group, void-noticed ticket", bistroCard({inBistro(cardTicket(1, {soup}, OrderStatus::voidNoticed), 7)}),
         false, true, true},
    };
    for (const Case& c : cases) {
        const TicketCard card = build(c.group);
        EXPECT_EQ(card.header.voidMark, c.voidMark) << c.what;
        EXPECT_EQ(card.header.clockVisible, !c.voidMark) << c.what;
        EXPECT_EQ(card.frame.tapEnabled, c.tapEnabled) << c.what;
        EXPECT_EQ(card.frame.doubleTapEnabled, c.doubleTapEnabled) << c.what;
    }
}

TEST(TicketCardHeader, ChipPickUpSenderAndIdentifier) {
    OrderEntity online =
        cardTicket(1, {cardLine(11, QStringLiteral("Burger"))}, OrderStatus::process, OrderType::takeawayOnline);
    online.edit().guest = QStringLiteral("Abby");
    // The pick-up lies 20 minutes ahead of kCardNow, while its preparing time below passed 3
    // minutes ago. That places the ticket in the preparing stage, which the marker names.
    online.edit().pickupAt = kCardNow.addSecs(20 * 60);
    online.edit().pickUpPreparingAt = minutesBefore(3);
    // The blanks around the name are trimmed before it is joined with the device label, giving
    // "Sam | Bar".
    online.edit().user = TicketUserEntity{.name = QStringLiteral("  Sam ")};
    online.edit().deviceLabel = QStringLiteral("Bar");
    const TicketCard card = build(lone(online));
    EXPECT_TRUE(card.header.chipVisible);
    EXPECT_EQ(card.header.chipTitle, QStringLiteral("O. Takeaway"));
    EXPECT_EQ(card.header.serviceIcon, QStringLiteral("shopping-bag-solid.svg"));
    EXPECT_TRUE(card.header.pickUpVisible);
    // 09:50 UTC is 19:50 in Sydney.
    EXPECT_EQ(card.header.pickUpTime, QStringLiteral("19:50"));
    EXPECT_TRUE(card.header.stageMarkerVisible);
    EXPECT_EQ(card.header.stageMarker, QStringLiteral("PREPARING"));
    EXPECT_EQ(card.header.sender, QStringLiteral("Sam | Bar"));
    EXPECT_EQ(card.header.identifier, QStringLiteral("Abby"));

    // A dine-in ticket with pick-up stages shows no block; without the service setting
    // there is neither chip nor block.
    OrderEntity dineIn = online;
    // The type is the sole change from the online ticket and all pick-up times remain, so the
    // missing block is due to the type alone.
    dineIn.edit().type = OrderType::dinein;
    EXPECT_FALSE(build(lone(dineIn)).header.pickUpVisible);
    TicketCardSettings hidden = cardSettings();
    hidden.showServiceName = false;
    const TicketCard plain = build(lone(online), hidden);
    EXPECT_FALSE(plain.header.chipVisible);
    EXPECT_FALSE(plain.header.pickUpVisible);
    // A bistro ticket's chip says it is held in a group.
    EXPECT_EQ(build(bistroCard({inBistro(online, 7)})).header.chipTitle, QStringLiteral("Held"));
}

TEST(TicketCardHeader, TheEyeShowsOnlyWhenACourseIsFinished) {
    const OrderEntity finishedCourse =
        cardTicket(1, {doneAt(cardLine(11, QStringLiteral("Soup"), OrderItemStatus::notdone, 1, 1), minutesBefore(4)),
                       cardLine(12, QStringLiteral("Steak"), OrderItemStatus::notdone, 1, 2)});
    // Completed lines are hidden by default. The finished soup is left out and the eye appears,
    // offering to bring it back.
    const TicketCard hidden = build(lone(finishedCourse));
    EXPECT_TRUE(hidden.header.eyeVisible);
    EXPECT_FALSE(hidden.header.completedShown);
    EXPECT_EQ(itemNames(hidden), QStringList{QStringLiteral("1x Steak")});
    const TicketCard shown = build(lone(finishedCourse), cardSettings(), true);
    EXPECT_TRUE(shown.header.completedShown);
    EXPECT_EQ(itemNames(shown), (QStringList{QStringLiteral("1x Soup"), QStringLiteral("1x Steak")}));

    // A course that still has a void line to notice is not finished: nothing hides.
    OrderEntity unnoticedVoid = finishedCourse;
    // The bread joins course 1 beside the finished soup, and its void has not been noticed yet.
    unnoticedVoid.edit().orderItems.append(
        voided(cardLine(13, QStringLiteral("Bread"), OrderItemStatus::notdone, 1, 1)));
    const TicketCard kept = build(lone(unnoticedVoid));
    EXPECT_FALSE(kept.header.eyeVisible);
    // The finished soup is shown again too: hiding works by whole course, so one pending line
    // keeps the others of its course visible.
    EXPECT_EQ(itemNames(kept).size(), 3);
}

TEST(TicketCardFrame, NotesAndTheLineUnderTheHeader) {
    OrderEntity first = inBistro(cardTicket(1, {cardLine(11, QStringLiteral("Soup"))}), 7);
    first.edit().note = QStringLiteral("Window seat");
    // The empty ticket comes last on purpose of the frame check: the first ticket has an item, yet
    // the line under the header is gone, so the last one decides.
    OrderEntity emptyLast = inBistro(cardTicket(2, {}), 7);
    emptyLast.edit().note = QStringLiteral("Birthday");
    const TicketCard group = build(bistroCard({first, emptyLast}));
    EXPECT_EQ(group.note, QString()) << "a group card shows no ticket note";
    EXPECT_FALSE(group.frame.lineUnderHeader) << "its last ticket has no items";

    OrderEntity withNote = cardTicket(3, {cardLine(31, QStringLiteral("Soup"))});
    // The note holds markup so that any escaping or stripping on the way to the card would show up
    // in the comparison.
    withNote.edit().note = QStringLiteral("<b>No onion</b>");
    const TicketCard single = build(lone(withNote));
    EXPECT_EQ(single.note, QStringLiteral("<b>No onion</b>")) << "server text passes through untouched";
    EXPECT_TRUE(single.frame.lineUnderHeader);
}

TEST(TicketCardBody, IdenticalLinesMerge) {
    // Four lines of the same dish: the second differs in quantity, the third in its note and the
    // fourth in its status. The last two differences each keep a line apart, but quantity does
    // not.
    OrderItemEntity soup = cardLine(11, QStringLiteral("Soup"));
    OrderItemEntity soupAgain = cardLine(12, QStringLiteral("Soup"), OrderItemStatus::notdone, 2);
    OrderItemEntity soupWithNote = cardLine(13, QStringLiteral("Soup"));
    soupWithNote.note = QStringLiteral("No salt");
    OrderItemEntity soupCooking = cardLine(14, QStringLiteral("Soup"), OrderItemStatus::cook);
    const TicketCard card = build(lone(cardTicket(1, {soup, soupAgain, soupWithNote, soupCooking})));
    // Quantities of 1 and 2 add up to 3 in the first row, at the place of its first line. The
    // other two rows read alike because the name text shows neither note nor status.
    EXPECT_EQ(itemNames(card),
              (QStringList{QStringLiteral("3x Soup"), QStringLiteral("1x Soup"), QStringLiteral("1x Soup")}));
    // The merged row acts on both lines; a single line's row has no members.
    ASSERT_EQ(card.rowTaps.size(), 3);
    // The optional must be filled before its size is read, so this check stops the test. The
    // merged tap also carries the summed quantity in its item, while a row made of one line leaves
    // the member list unset.
    ASSERT_TRUE(card.rowTaps[0].flatConstituents.has_value());
    EXPECT_EQ(card.rowTaps[0].flatConstituents->size(), 2);
    EXPECT_EQ(card.rowTaps[0].item.quantity, 3);
    EXPECT_FALSE(card.rowTaps[1].flatConstituents.has_value());
    EXPECT_EQ(card.rows[1].note, QStringLiteral("No salt"));
}

TEST(TicketCardBody, ABistroGroupMergesTheSameDishAcrossItsTickets) {
    OrderItemEntity fries = cardLine(11, QStringLiteral("Fries"));
    // The two lines get different parent ids, 100 here and 200 below, so the test also shows that
    // the parent does not keep equal dishes of different tickets apart.
    fries.parentId = 100;
    OrderItemEntity friesToo = cardLine(21, QStringLiteral("Fries"));
    friesToo.parentId = 200;
    const OrderGroupEntity group =
        bistroCard({inBistro(cardTicket(1, {fries}), 7),
                    inBistro(cardTicket(2, {friesToo, cardLine(22, QStringLiteral("Soup"))}), 7)});
    const TicketCard card = build(group);
    EXPECT_EQ(itemNames(card), (QStringList{QStringLiteral("2x Fries"), QStringLiteral("1x Soup")}));
    const TicketCardRowTap& merged = card.rowTaps[0];
    // Members of a bistro row are kept in a separate list from those of a single ticket, because
    // each must be paired with the order it came from.
    ASSERT_TRUE(merged.bistroConstituents.has_value());
    ASSERT_EQ(merged.bistroConstituents->size(), 2);
    EXPECT_EQ(merged.bistroConstituents->at(0).order->id, 1) << "each line keeps its own ticket";
    EXPECT_EQ(merged.bistroConstituents->at(1).order->id, 2);
    EXPECT_EQ(merged.bistroGroupId, 7);
    EXPECT_TRUE(merged.onTapOverride.has_value());
}

TEST(TicketCardBody, FineDiningCoursesHeadersAndClocks) {
    const TicketCardSettings fineDining = cardSettings(true);
    // One course: no header.
    const TicketCard single =
        build(lone(cardTicket(1, {cardLine(11, QStringLiteral("Soup"), OrderItemStatus::notdone, 1, 1)})), fineDining);
    // A header is left out when the ticket has a single course, even under the fine dining
    // settings.
    EXPECT_TRUE(rowsOfKind(single, TicketCardRowKind::courseHeader).isEmpty());

    // Course 1 finished four minutes ago: course 2's header runs a stopwatch from then.
    OrderEntity ticket = cardTicket(
        1, {doneAt(cardLine(11, QStringLiteral("Oysters"), OrderItemStatus::notdone, 1, 1), minutesBefore(4)),
            cardLine(12, QStringLiteral("Lamb"), OrderItemStatus::notdone, 1, 2)});
    // The start 20 minutes ago is the base for both clocks: course 1 ended 4 minutes ago and so
    // took 16, and course 2 has been waiting for the 4 since then.
    ticket.edit().preparing = minutesBefore(20);
    const TicketCard shown = build(lone(ticket), fineDining, true);
    const QList<TicketCardRow> headers = rowsOfKind(shown, TicketCardRowKind::courseHeader);
    // Both headers are read by index below, so the count has to hold first. Completed lines are
    // switched on in this build, otherwise course 1 would have no header.
    ASSERT_EQ(headers.size(), 2);
    EXPECT_EQ(headers[0].courseName, QStringLiteral("Course 1"));
    EXPECT_EQ(headers[0].doneClockText, QStringLiteral("16m 0s")) << "from the ticket's start to its last done line";
    EXPECT_FALSE(headers[0].stopwatchVisible);
    EXPECT_TRUE(headers[1].stopwatchVisible);
    EXPECT_EQ(headers[1].stopwatchText, QStringLiteral("4m 0s"));
    // Two courses need one divider between them, and none is added before the first or after the
    // last.
    EXPECT_EQ(rowsOfKind(shown, TicketCardRowKind::divider).size(), 1);
    // The header clock runs from the ticket's start, its colours from course 1's end.
    EXPECT_EQ(shown.header.clockText, QStringLiteral("20:00"));
    EXPECT_EQ(shown.timing.headerElapsedStart, minutesBefore(4));

    // Completed lines hidden: the finished course goes, and with one course left shown the
    // headers stay (the mapping still has two).
    const TicketCard hidden = build(lone(ticket), fineDining);
    // The number of courses on the ticket decides whether headers appear, not the number left
    // after hiding, so the lamb keeps its header here.
    EXPECT_EQ(rowsOfKind(hidden, TicketCardRowKind::courseHeader).size(), 1);
    EXPECT_EQ(itemNames(hidden), QStringList{QStringLiteral("1x Lamb")});

    // A done ticket stops its stopwatches.
    ticket.edit().status = OrderStatus::done;
    // Index 1 is the lamb's course, whose stopwatch was running above. The lamb itself is still
    // not done, so it is the ticket's status that stops it. Completed lines stay on to keep both
    // headers in the list.
    EXPECT_FALSE(
        rowsOfKind(build(lone(ticket), fineDining, true), TicketCardRowKind::courseHeader)[1].stopwatchVisible);
}

TEST(TicketCardBody, SetMenuLinesNameTheirMenu) {
    const OrderItemEntity menu =
        cardSetMenu(50, QStringLiteral("Tasting"),
                    {{cardLine(51, QStringLiteral("Kingfish"))}, {cardLine(52, QStringLiteral("Lamb"))}});
    const TicketCard card = build(lone(cardTicket(1, {menu})), cardSettings(true));
    // The set menu gets no row of its own. Its lines stand in the courses and carry the menu's
    // name in brackets instead.
    EXPECT_EQ(itemNames(card),
              (QStringList{QStringLiteral("1x Kingfish (Tasting)"), QStringLiteral("1x Lamb (Tasting)")}));
}

TEST(TicketCardBody, AnAllVoidNoticedCourseHidesOnFineDiningButStaysOnABistroCard) {
    // Makes a line in course 1 whose void has already been noticed. The lamb sits in course 2, so
    // course 1 consists of this line alone.
    const auto noticed = [](qint64 id) {
        OrderItemEntity item = voided(cardLine(id, QStringLiteral("Bread"), OrderItemStatus::voidNoticed, 1, 1));
        return item;
    };
    const OrderItemEntity lamb = cardLine(12, QStringLiteral("Lamb"), OrderItemStatus::notdone, 1, 2);
    const TicketCardSettings fineDining = cardSettings(true);
    EXPECT_EQ(itemNames(build(lone(cardTicket(1, {noticed(11), lamb})), fineDining)),
              QStringList{QStringLiteral("1x Lamb")});
    // The ticket and settings match the single card above. Being in a group is what keeps the
    // bread on the card.
    const TicketCard bistro = build(bistroCard({inBistro(cardTicket(1, {noticed(11), lamb}), 7)}), fineDining);
    EXPECT_EQ(itemNames(bistro), (QStringList{QStringLiteral("1x Bread"), QStringLiteral("1x Lamb")}));
}

TEST(TicketCardBody, ABistroGroupsSetMenusMergeTheirCourseLines) {
    const auto menu = [](qint64 id, qint64 firstLine) {
        return cardSetMenu(
            id, QStringLiteral("Tasting"),
            {{cardLine(firstLine, QStringLiteral("Kingfish"))}, {cardLine(firstLine + 1, QStringLiteral("Lamb"))}});
    };
    const OrderGroupEntity group =
        bistroCard({inBistro(cardTicket(1, {menu(10, 11)}), 7), inBistro(cardTicket(2, {menu(20, 21)}), 7)});
    const TicketCard card = build(group, cardSettings(true));
    EXPECT_EQ(itemNames(card),
              (QStringList{QStringLiteral("2x Kingfish (Tasting)"), QStringLiteral("2x Lamb (Tasting)")}));
    const QList<TicketCardRow> headers = rowsOfKind(card, TicketCardRowKind::courseHeader);
    ASSERT_EQ(headers.size(), 2);
    EXPECT_EQ(headers[0].courseNameLines, 1) << "a bistro course name takes one line";
    // Each merged course line acts on the lines of both tickets.
    const qsizetype kingfish = card.rows.indexOf(rowsOfKind(card, TicketCardRowKind::item)[0]);
    ASSERT_TRUE(card.rowTaps[kingfish].bistroConstituents.has_value());
    EXPECT_EQ(card.rowTaps[kingfish].bistroConstituents->size(), 2);
}

TEST(TicketCardRows, MarksAndColourFollowTheClockWhilePreparing) {
    // Two portions of five minutes: close to serve from 540 s, overtime from 600 s.
    OrderItemEntity fish = cardLine(11, QStringLiteral("Fish"), OrderItemStatus::preparing, 2);
    // The estimate counts per portion in minutes: 2 portions of 5 minutes make the 600 seconds at
    // which the line goes into overtime.
    fish.estimatedCookTime = 5;
    // Cooking starts exactly at kCardNow, so the seconds of each row below are the time spent
    // cooking.
    fish.preparing = kCardNow;
    struct Case {
        qint64 seconds;
        OrderStatus ticketStatus;
        bool closeToServe;
        bool overtime;
        QColor background;
    };
    // The marks replace each other: at 600 seconds overtime comes on and close to serve goes off
    // again. The voided row uses the same 600 seconds, so its missing marks come from the ticket's
    // status and not from the clock.
    const Case cases[] = {
        {539, OrderStatus::process, false, false, Qt::transparent},
        {540, OrderStatus::process, true, false, AppColor::closeToServeColor()},
        {600, OrderStatus::process, false, true, AppColor::overtimeColor()},
        // A voided ticket's lines show neither mark (and stay white, its void unnoticed).
        {600, OrderStatus::voided, false, false, Qt::white},
    };
    for (const Case& c : cases) {
        TicketCard card = build(lone(cardTicket(1, {fish}, c.ticketStatus)));
        // A card with a preparing line reports that it needs time updates, and this holds for the
        // voided ticket as well.
        EXPECT_TRUE(card.ticks());
        // The card was built at second 0 and is changed in place here, so the marks and the
        // background must follow from the time update alone.
        applyTicketCardTime(card, kCardNow.addSecs(c.seconds));
        const TicketCardRow& row = card.rows.first();
        EXPECT_EQ(row.closeToServe, c.closeToServe) << c.seconds;
        EXPECT_EQ(row.overtime, c.overtime) << c.seconds;
        EXPECT_EQ(row.background, c.background) << c.seconds;
    }
}

TEST(TicketCardRows, KeysStayWhileTheLineStays) {
    OrderEntity ticket = cardTicket(
        1, {cardLine(11, QStringLiteral("Soup")), cardLine(12, QStringLiteral("Soup"), OrderItemStatus::cook)});
    const TicketCard before = build(lone(ticket));
    ticket.edit().orderItems[1].status = OrderItemStatus::ready;
    const TicketCard after = build(lone(ticket));
    ASSERT_EQ(before.rows.size(), 2);
    ASSERT_EQ(after.rows.size(), 2);
    // The key has to survive the change from cook to ready, although the row's background changes
    // with it.
    EXPECT_EQ(before.rows[1].key, after.rows[1].key);
    EXPECT_NE(before.rows[1].background, after.rows[1].background);
    // Equal dish names do not lead to equal keys, so the two soup rows on one card can be told
    // apart.
    EXPECT_NE(before.rows[0].key, before.rows[1].key);
}

}  // namespace
}  // namespace kds
