// The card height estimate, checked against the layout's formulas worked by hand for cards
// small enough to follow: u = t = 1 and a 200 px column unless a case says otherwise, so the
// font is 10 px, a line L = 10 × 1.21 × 1.15 = 13.915, a character 5.5 px, the inner width
// W1 = 195 and the row width W2 = 187.

#include "features/orders/presentation/helpers/ticket_height_estimator.h"

#include "board_fixtures.h"
#include "support/fake_clock.h"

#include "core/theme/font_loader.h"

#include <QFont>

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <vector>

namespace kds {
namespace {

using test::inCourse;
using test::lineItem;
using test::setMenu;
using test::ticketOf;
using S = OrderItemStatus;

constexpr double L = 10 * 1.21 * 1.15;
constexpr double smallLine = 8 * 1.21 * 1.15;
const DateTime kNow = DateTime::utc(2024, 5, 1, 12);

TicketEstimateOptions base(TicketCardVariant variant = TicketCardVariant::currentOrders) {
    return {.onlineOrderTracking = true, .width = 200, .uiScale = 1, .textScale = 1, .variant = variant};
}

struct CardCase {
    const char* name;
    QList<OrderEntity> tickets;
    TicketEstimateOptions options;
    double expected;
};

class EstimateTest : public ::testing::Test {
protected:
    void expectCards(const std::vector<CardCase>& cases) const {
        for (const CardCase& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_NEAR(estimate(c.tickets, c.options), c.expected, 1e-9);
        }
    }

    [[nodiscard]] double estimate(const QList<OrderEntity>& tickets, TicketEstimateOptions options = base(),
                                  const QList<CourseAliasEntity>& aliases = {}) const {
        return m_estimator.estimateOrderGroup(aliases, test::cardOf(tickets), options);
    }

    std::shared_ptr<test::FakeClock> m_clock = std::make_shared<test::FakeClock>(kNow);
    TicketHeightEstimator m_estimator{test::hideFinishedCourses, m_clock};
};

OrderItemEntity named(qint64 id, int characters, S status = S::preparing) {
    return lineItem(id, QString(characters, u'x'), status);
}

TEST_F(EstimateTest, EmptyCurrentTicketIsPaddingAndTwoLines) {
    EXPECT_NEAR(estimate({ticketOf(1, {})}), 36.83, 1e-9);
    EXPECT_NEAR(estimate({ticketOf(1, {})}), 4 + 5 + L + L, 1e-9);
    EXPECT_EQ(m_estimator.estimateOrderGroup({}, OrderGroupEntity{}, base()), 0);
}

TEST_F(EstimateTest, RowsWrapAtTheNameWidth) {
    // Name width = W2 − the quantity text ("1x", 2 × 5.5) − 6 − icons × (15 + 6) = 170 for one
    // line without icons: 30 characters (165 px) fit, 31 (170.5 px) take two lines.
    const auto card = [](OrderItemEntity item) { return QList<OrderEntity>{ticketOf(1, {item})}; };
    OrderItemEntity dozen = named(1, 30);
    dozen.quantity = 12;  // "12x" leaves 164.5
    OrderItemEntity voided = named(1, 28);
    voided.isVoid = true;  // one icon leaves 149: 28 characters are 154
    OrderItemEntity closeToServe = named(1, 28);
    closeToServe.estimatedCookTime = 5;
    closeToServe.preparing = kNow.addSecs(-280);
    OrderItemEntity overtimeAndVoid = named(1, 21);
    overtimeAndVoid.estimatedCookTime = 5;
    overtimeAndVoid.preparing = kNow.addSecs(-300);
    overtimeAndVoid.isOrderVoided = true;  // two icons leave 128: 21 characters are 115.5
    OrderItemEntity weighed = named(1, 20);
    weighed.weight = 1.5;
    weighed.menuWeightUnit = QStringLiteral("kg");  // + " 1.50 kg   " = 31 characters
    OrderItemEntity withChoices = named(1, 5);
    withChoices.choices = {OrderItemChoiceEntity{.choiceName = QStringLiteral("A")},
                           OrderItemChoiceEntity{.choiceName = QStringLiteral("B")}};
    OrderItemEntity withNote = named(1, 5);
    withNote.note = QStringLiteral("a\n\nb");  // three lines at W2 − 8 − 10

    const double frame = 4 + 5 + L + L + 1;  // padding, header, and the one for having items
    const std::vector<CardCase> cases = {
        {"30 characters", card(named(1, 30)), base(), frame + 4 + L},
        {"31 characters", card(named(1, 31)), base(), frame + 4 + 2 * L},
        {"a longer quantity", card(dozen), base(), frame + 4 + 2 * L},
        {"a void icon", card(voided), base(), frame + 4 + 2 * L},
        {"a close-to-serve icon", card(closeToServe), base(), frame + 4 + 2 * L},
        {"overtime and void icons", card(overtimeAndVoid), base(), frame + 4 + L},
        {"the weight joins the name", card(weighed), base(), frame + 4 + 2 * L},
        {"two choices", card(withChoices), base(), frame + 4 + L + 3 + 2 * L},
        {"a note with an empty line", card(withNote), base(), frame + 4 + L + 3 * L},
        {"held: rows and choices pad more", card(withChoices), base(TicketCardVariant::hold),
         4 + 5 + (4 + L) + 1 + 4 + 4 + L + 5 + 2 * L},
    };
    expectCards(cases);
}

TEST_F(EstimateTest, TicketNoteAndNonPositiveWidths) {
    OrderEntity noted = ticketOf(1, {named(1, 5)});
    noted.edit().note = QStringLiteral("No onions\nwell done\nto go");
    const double frame = 4 + 5 + L + L + 1 + 4 + L;
    EXPECT_NEAR(estimate({noted}), frame + 4 + 1 + 3 * L, 1e-9);
    // Held: 28 before the note, the header without a status line.
    EXPECT_NEAR(estimate({noted}, base(TicketCardVariant::hold)), 4 + 5 + (4 + L) + 1 + (8 + L) + 28 + 1 + 3 * L, 1e-9);
    // With no room at all every text is one line, whatever its length and line feeds.
    OrderEntity wide = ticketOf(1, {named(1, 500)});
    wide.edit().note = noted->note;
    TicketEstimateOptions noWidth = base();
    noWidth.width = 0;
    EXPECT_NEAR(estimate({wide}, noWidth), 4 + 5 + L + L + 1 + 4 + L + 4 + 1 + L, 1e-9);
    noWidth.width = -40;
    EXPECT_NEAR(estimate({wide}, noWidth), 4 + 5 + L + L + 1 + 4 + L + 4 + 1 + L, 1e-9);
}

TEST_F(EstimateTest, HeaderParts) {
    const OrderEntity plain = ticketOf(1, {});
    OrderEntity noticed = plain;
    noticed.edit().status = OrderStatus::voidNoticed;
    OrderEntity labelled = plain;
    labelled.edit().deviceLabel = QStringLiteral("Pass");
    OrderEntity dineIn = plain;
    dineIn.edit().type = OrderType::dinein;
    OrderEntity online = plain;
    online.edit().type = OrderType::takeawayOnline;
    OrderEntity onlineWithTime = online;
    onlineWithTime.edit().pickupAt = kNow;
    TicketEstimateOptions chip = base();
    chip.showServiceName = true;
    TicketEstimateOptions chipNoTracking = chip;
    chipNoTracking.onlineOrderTracking = false;
    const double chipHeight = std::max(10.0, smallLine) + 12;

    const std::vector<CardCase> cases = {
        {"void-noticed: the void mark instead of the status line", {noticed}, base(), 9 + 15 + L},
        {"held: no status line", {plain}, base(TicketCardVariant::hold), 9 + 0 + 4 + L},
        {"held and voided", {noticed}, base(TicketCardVariant::hold), 9 + 15 + 4 + L},
        {"held with a sender label", {labelled}, base(TicketCardVariant::hold), 9 + smallLine + 4 + L},
        {"history: the larger status line",
         {plain},
         base(TicketCardVariant::recentOrders),
         9 + std::max(15.0, 12 * 1.21 * 1.15) + 4 + L},
        {"a service chip", {dineIn}, chip, 9 + chipHeight + L},
        {"a chip without a type shows the status line", {plain}, chip, 9 + L + L},
        {"online take-away: chip and pick-up block with its stage",
         {online},
         chip,
         9 + chipHeight + (smallLine + 2) + L},
        {"no tracking: no block without a pick-up time", {online}, chipNoTracking, 9 + chipHeight + L},
        {"no tracking: the pick-up time alone", {onlineWithTime}, chipNoTracking, 9 + chipHeight + 12 + L},
    };
    expectCards(cases);
}

TEST_F(EstimateTest, ANameMadeOfPartsTakesTheLinesOfTheJoinedText) {
    // A row's name is its menu name, its set menu's in brackets and its weight; it is counted part
    // by part, never joined, and must take the lines of the joined text, line feeds included.
    struct NameCase {
        const char* name;
        QString menuName;
        QString setMenuName;
        std::optional<double> weight;
        std::optional<QString> unit;
    };
    const std::vector<NameCase> cases = {
        {"plain", QString(40, u'x'), {}, {}, {}},
        {"empty", QString(), {}, {}, {}},
        {"a line feed at the end of the name", QStringLiteral("Soup\n"), QStringLiteral("Set"), {}, {}},
        {"a line feed in the set menu's name", QString(25, u'x'), QStringLiteral("Se\nt"), 1.5, QStringLiteral("kg")},
        {"an empty name in a set menu", QString(), QStringLiteral("Set"), {}, {}},
        {"weight without a unit", QStringLiteral("Fish\n\n"), {}, 12.345, {}},
        {"a unit with a line feed", QString(29, u'y'), {}, 0.5, QStringLiteral("k\ng")},
        {"wide glyphs and a long name", QStringLiteral("末廣鮨の特上にぎり 🍣🍣") + QString(60, u'w'),
         QStringLiteral("Set"), 2, QStringLiteral("kg")},
        {"only line feeds", QStringLiteral("\n\n"), QStringLiteral("\n"), {}, {}},
    };
    TicketEstimateOptions fineDining = base();
    fineDining.fineDining = true;
    for (const double width : {200.0, 60.0, 0.0}) {
        fineDining.width = width;
        for (const NameCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width));
            OrderItemEntity line = inCourse(lineItem(11, c.menuName), 1);
            line.weight = c.weight;
            line.menuWeightUnit = c.unit;
            QList<OrderItemEntity> items = {inCourse(lineItem(12, QStringLiteral("a")), 1)};
            QString joined = c.menuName;
            if (!c.setMenuName.isEmpty()) {
                items = {setMenu(10, c.setMenuName, {{line}})};
                joined += QStringLiteral(" (") + c.setMenuName + u')';
            } else {
                items.append(line);
            }
            if (const std::optional<QString> weight = line.formattedWeight())
                joined += u' ' + *weight + u' ' + c.unit.value_or(QString()) + QStringLiteral("   ");
            OrderEntity ticket = ticketOf(1, items);
            ticket.edit().type = OrderType::dinein;
            OrderEntity without = ticket;
            without.edit().orderItems.clear();
            // The card without the line, plus that line's row: the fixed part and its name's lines.
            const double nameWidth = width - 5 - 4 - 4 - 2 * 5.5 - 6;
            const int lines =
                TicketHeightEstimator::lineCount(joined, std::nullopt, 10, nameWidth, m_estimator.metrics());
            const double rowsBefore = c.setMenuName.isEmpty() ? 4 + L : 0;
            EXPECT_NEAR(estimate({ticket}, fineDining),
                        estimate({without}, fineDining) + 1 + rowsBefore + 4 + lines * L, 1e-9);
        }
    }
}

TEST_F(EstimateTest, TheSenderLineFollowsTheHandlerAndDeviceLabel) {
    // A held card shows the sender line when the ticket names a handler or a device label; blank
    // texts name nobody.
    const TicketUserEntity named{.name = QStringLiteral(" Ana ")};
    const TicketUserEntity blank{.name = QStringLiteral(" \t ")};
    const auto ticket = [](std::optional<TicketUserEntity> alias, std::optional<TicketUserEntity> user,
                           std::optional<QString> label) {
        OrderEntity t = ticketOf(1, {});
        t.edit().userAlias = std::move(alias);
        t.edit().user = std::move(user);
        t.edit().deviceLabel = std::move(label);
        return t;
    };
    const std::vector<OrderEntity> tickets = {
        ticket({}, {}, {}),
        ticket(named, {}, {}),
        ticket(blank, {}, {}),
        ticket(blank, named, {}),  // the alias, blank, stands for the user
        ticket({}, named, {}),
        ticket({}, blank, QStringLiteral("  ")),
        ticket({}, {}, QStringLiteral(" Pass\n")),
        ticket({}, {}, QString()),
        ticket(blank, {}, QStringLiteral("\u3000Bar")),
    };
    for (std::size_t i = 0; i < tickets.size(); ++i) {
        SCOPED_TRACE(i);
        const bool sender = tickets[i].handledByAndDeviceLabel().has_value();
        EXPECT_NEAR(estimate({tickets[i]}, base(TicketCardVariant::hold)), 9 + (sender ? smallLine : 0) + 4 + L, 1e-9);
    }
}

TEST_F(EstimateTest, IdenticalLinesCountOnce) {
    const OrderItemEntity burger = named(1, 5);
    OrderItemEntity sameBurger = burger;
    sameBurger.id = 2;
    OrderItemEntity voidBurger = sameBurger;
    voidBurger.isVoid = true;
    const double oneRow = 4 + 5 + L + L + 1 + 4 + L;
    EXPECT_NEAR(estimate({ticketOf(1, {burger, sameBurger})}), oneRow, 1e-9);
    // The void line is a row of its own, except on a held card.
    EXPECT_NEAR(estimate({ticketOf(1, {burger, voidBurger})}), oneRow + 4 + L, 1e-9);
    EXPECT_NEAR(estimate({ticketOf(1, {burger, voidBurger})}, base(TicketCardVariant::hold)), 4 + 5 + 4 + L + 1 + 8 + L,
                1e-9);

    // A bistro card merges alike lines of different tickets, and has no ticket note.
    const OrderBistroGroupEntity group = test::bistroGroup(5);
    OrderEntity first = test::inGroup(ticketOf(1, {burger}), group);
    OrderEntity last = test::inGroup(ticketOf(2, {sameBurger}), group);
    last.edit().note = QStringLiteral("not counted");
    EXPECT_NEAR(estimate({first, last}), oneRow, 1e-9);
}

TEST_F(EstimateTest, FineDiningCourses) {
    TicketEstimateOptions fineDining = base();
    fineDining.fineDining = true;
    const auto dineIn = [](QList<OrderItemEntity> items) {
        OrderEntity ticket = ticketOf(1, std::move(items));
        ticket.edit().type = OrderType::dinein;
        return QList<OrderEntity>{ticket};
    };
    const OrderItemEntity bread = inCourse(named(1, 5), 0);
    const OrderItemEntity soup = inCourse(named(2, 6), 1);
    const OrderItemEntity soupDone = inCourse(named(2, 6, S::done), 1);
    // A course header: its name in 8 px type (one line here), at least L tall while completed
    // items can be hidden, and 8 below.
    const double courseHeader = L + 8;
    const double row = 4 + L;
    const double empty = 4 + 5 + L + L + 1;

    TicketEstimateOptions shown = fineDining;
    shown.showCompleted = true;
    TicketEstimateOptions history = fineDining;
    history.variant = TicketCardVariant::recentOrders;
    // The child's name carries its set menu's: 25 characters and " (Set)" make 31.
    const OrderItemEntity menu = setMenu(10, QStringLiteral("Set"), {{inCourse(named(11, 25), 1)}});

    const std::vector<CardCase> cases = {
        {"one course: no course header", dineIn({soup, inCourse(named(3, 4), 1)}), fineDining, empty + 2 * row},
        {"two courses", dineIn({bread, soup}), fineDining, empty + 2 * (courseHeader + row)},
        // The finished course is left out, and the header keeps room for the show-completed toggle.
        {"a finished course is left out", dineIn({bread, soupDone}), fineDining, empty - L + 16 + courseHeader + row},
        {"shown when completed items are", dineIn({bread, soupDone}), shown, empty - L + 16 + 2 * (courseHeader + row)},
        {"history cards hide nothing and headers need no line", dineIn({bread, soupDone}), history,
         4 + 5 + std::max(15.0, 12 * 1.21 * 1.15) + 4 + L + 1 + 2 * (smallLine + 8 + 4 + 4 + L)},
        {"set menu lines are named after their menu", dineIn({bread, menu}), fineDining,
         empty + courseHeader + row + courseHeader + 4 + 2 * L},
        {"without the fine-dining setting: no courses", dineIn({bread, soup}), base(), empty + 2 * row},
    };
    expectCards(cases);

    // A takeaway ticket is never laid out by course.
    OrderEntity takeaway = dineIn({bread, soup}).first();
    takeaway.edit().type = OrderType::takeaway;
    EXPECT_NEAR(estimate({takeaway}, fineDining), empty + 2 * row, 1e-9);
}

TEST_F(EstimateTest, ScalesAndMetrics) {
    // Paddings follow t, text u × t: u = 1.5, t = 1.2 give 18 px text.
    TicketEstimateOptions scaled = base(TicketCardVariant::hold);
    scaled.uiScale = 1.5;
    scaled.textScale = 1.2;
    const double line = 18 * 1.21 * 1.15;
    EXPECT_NEAR(estimate({ticketOf(1, {})}, scaled), 4 * 1.2 + 5 + 4 * 1.2 + line, 1e-9);

    const TicketHeightEstimator other(test::hideFinishedCourses, m_clock,
                                      TicketTextMetrics{.lineBoxPerEm = 1.0, .advancePerEm = 0.5});
    EXPECT_NEAR(other.estimateOrderGroup({}, test::cardOf({ticketOf(1, {})}), base()), 9 + 2 * 10 * 1.15, 1e-9);
}

TEST_F(EstimateTest, TicketsThatBreakAssumptionsStillGetAHeight) {
    OrderEntity bare = ticketOf(std::nullopt, {OrderItemEntity{.quantity = -3}});
    bare.edit().status.reset();
    // A child line whose set menu is not on the card, and a line naming itself as its parent.
    OrderItemEntity orphan = inCourse(named(5, 4), 2);
    orphan.parentId = 99;
    OrderItemEntity selfParent = inCourse(named(6, 4), 1);
    selfParent.parentId = 6;
    OrderEntity courses = ticketOf(2, {orphan, selfParent});
    courses.edit().type = OrderType::tableOrder;
    // One ticket of a bistro group whose other tickets are not on the board.
    const OrderEntity lonelyGroupTicket = test::inGroup(ticketOf(3, {named(7, 4)}), test::bistroGroup(8));
    TicketEstimateOptions everything = base();
    everything.fineDining = true;
    everything.showServiceName = true;
    for (const TicketCardVariant variant :
         {TicketCardVariant::currentOrders, TicketCardVariant::hold, TicketCardVariant::recentOrders}) {
        everything.variant = variant;
        for (const OrderEntity& ticket : {bare, courses, lonelyGroupTicket}) {
            SCOPED_TRACE(int(variant));
            const double height = estimate({ticket}, everything);
            EXPECT_TRUE(std::isfinite(height) && height > 0) << height;
        }
    }
}

TEST(TicketTextMetrics, TheShippedInterDrawsTheReferenceLineBox) {
    const Result<FontLoadReport> loaded = FontLoader::loadFonts(QStringLiteral(KDS_TEST_STAGED_ASSETS_DIR));
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message.toStdString();
    const TicketTextMetrics measured = TicketTextMetrics::fromFont(QFont(FontLoader::interFamily.toString()));
    EXPECT_NEAR(measured.lineBoxPerEm, TicketTextMetrics::reference().lineBoxPerEm, 0.002);
    EXPECT_EQ(measured.advancePerEm, TicketTextMetrics::reference().advancePerEm);
}

TEST(TicketCardVariant, FollowsTheBoardMode) {
    EXPECT_EQ(ticketCardVariantOf(SelectedCategoryType::hold), TicketCardVariant::hold);
    EXPECT_EQ(ticketCardVariantOf(SelectedCategoryType::recentOrders), TicketCardVariant::recentOrders);
    EXPECT_EQ(ticketCardVariantOf(SelectedCategoryType::currentOrders), TicketCardVariant::currentOrders);
    EXPECT_EQ(ticketCardVariantOf(SelectedCategoryType::menu), TicketCardVariant::currentOrders);
}

}  // namespace
}  // namespace kds
