// The ticket cards' QML, drawn offscreen from the back office's sample tickets: the sample
// cards fit the height the board packs them with, a card's delegate lives on across pushes
// that change other tickets, and touches on rows and headers reach the board's selection.

#include "core/theme/app_color.h"
#include "core/theme/app_theme.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/helpers/ticket_height_estimator.h"
#include "features/orders/presentation/widgets/ticket_card_environment.h"
#include "features/orders/presentation/widgets/ticket_card_list_model.h"
#include "features/orders/presentation/widgets/ticket_card_presenter.h"

#include "support/fake_clock.h"
#include "support/fake_scheduler.h"
#include "support/qml_stage.h"
#include "support/sample_board_cards.h"

#include <QFont>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace kds {
namespace {

const QString qmlDir = QStringLiteral(KDS_TEST_QML_DIR);

QList<OrderGroupEntity> stressCards(const DateTime& now);

class CardUi : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<test::FakeClock>(board.now);
        scheduler = std::make_shared<test::FakeScheduler>(clock.get());
        environment = std::make_unique<TicketCardEnvironment>(scheduler, clock);
        environment->setSettings(board.settings);
        cards = std::make_unique<TicketCardListModel>(*environment);
    }

    // A new window of this size showing the cards in a column this wide.
    void show(int width, int height, double columnWidth) {
        stage = std::make_unique<test::QmlStage>(QSize(width, height));
        ASSERT_TRUE(stage->show(QUrl::fromLocalFile(qmlDir + QStringLiteral("/CardColumn.qml")),
                                {{QStringLiteral("cards"), QVariant::fromValue<QObject*>(cards.get())},
                                 {QStringLiteral("columnWidth"), columnWidth}}));
        settle();
    }
    // The event loop's turns: many new cards are made a few a turn on the scheduler.
    void settle() const {
        scheduler->runDue();
        stage->settle();
    }

    [[nodiscard]] QQuickItem* item(const QString& name) const { return stage->find(name); }
    void click(QQuickItem* target) const { stage->click(target); }

    // The sample cards and the cards of stressCards as cards of this kind, at these ticket
    // text scales and window sizes, on the fine-dining and the casual board: every sample
    // card fits the estimate it is packed with, so the board's columns hold what was packed
    // into them (a stress card may outgrow its estimate; its column then scrolls). Prints the
    // least slack, and with printCards the figures of each sample card at text scale 1.
    void checkCardsFit(TicketCardVariant variant, SelectedCategoryType mode, const QList<double>& textScales,
                       const QList<std::pair<int, int>>& sizes, bool printCards) {
        const TicketTextMetrics metrics = TicketTextMetrics::fromFont(QFont(QStringLiteral("Inter")));
        const TicketHeightEstimator estimator(
            [](const QList<OrderItemEntity>& items) { return OrderHelper::visibleItems(items, false); }, clock,
            metrics);
        const char* variantName = variant == TicketCardVariant::currentOrders ? "current"
                                  : variant == TicketCardVariant::hold        ? "held"
                                                                              : "history";
        if (printCards)
            std::printf("\n%-46s %9s %9s %9s %8s\n", "card", "window", "estimate", "natural", "slack");
        for (const double textScale : textScales) {
            for (const bool fineDining : {true, false}) {
                samples::SampleBoard sample = samples::sampleBoard(fineDining);
                sample.settings.variant = variant;
                sample.settings.tab = mode;
                QList<OrderGroupEntity> shown = sample.cards;
                shown.append(stressCards(sample.now));
                sample.settings.highlightedMenuItemName =
                    QStringLiteral("Highlighted Margherita Pizza With Extra Buffalo Mozzarella");
                environment->setSettings(sample.settings);
                for (const auto& [width, height] : sizes) {
                    const int columns = OrderHelper::getCrossAxisCount(width);
                    const double columnWidth = (width - (columns - 1) * 6.0) / columns;
                    const double uiScale = AppTheme::scaleSize(ViewMetrics{.width = double(width)}, 1);
                    QList<double> estimates;
                    for (const OrderGroupEntity& card : shown) {
                        const TicketEstimateOptions options{.fineDining = fineDining,
                                                            .onlineOrderTracking = true,
                                                            .showServiceName = true,
                                                            .width = columnWidth,
                                                            .uiScale = uiScale,
                                                            .textScale = textScale,
                                                            .variant = variant};
                        estimates.append(estimator.estimateOrderGroup(sample.settings.courseAliases, card, options));
                    }
                    cards->setGroups(shown);
                    show(width, height, columnWidth);
                    stage->root()->setProperty("textScale", textScale);
                    settle();
                    double leastSlack = 1e9;
                    QString tightest;
                    for (qsizetype i = 0; i < shown.size(); ++i) {
                        const QString key = TicketCardPresenter::cardKeyOf(shown[i]);
                        QQuickItem* drawn = item(QStringLiteral("card:") + key);
                        ASSERT_NE(drawn, nullptr) << key.toStdString();
                        const double natural = drawn->height();
                        const QString name = samples::describeCard(shown[i])
                                             + (fineDining ? QString() : QStringLiteral(" casual")) + u' '
                                             + QString::fromLatin1(variantName);
                        const double slack = estimates[i] - natural;
                        if (printCards && textScale == 1.0 && i < sample.cards.size()) {
                            std::printf("%-46s %4dx%-4d %9.1f %9.1f %8.1f\n", qPrintable(name.left(46)), width, height,
                                        estimates[i], natural, slack);
                        }
                        if (slack < leastSlack) {
                            leastSlack = slack;
                            tightest = name;
                        }
                        // A stress card may outgrow its estimate: it is drawn whole all the same.
                        if (i < sample.cards.size()) {
                            EXPECT_LE(natural, estimates[i] + 0.5)
                                << qPrintable(name) << " at " << width << ", text scale " << textScale;
                        }
                    }
                    std::printf("  %s, text scale %.1f, %s, %d: least slack %.1f (%s)\n", variantName, textScale,
                                fineDining ? "fine dining" : "casual", width, leastSlack, qPrintable(tightest));
                }
            }
        }
        std::fflush(stdout);
    }

    samples::SampleBoard board = samples::sampleBoard();
    std::shared_ptr<test::FakeClock> clock;
    std::shared_ptr<test::FakeScheduler> scheduler;
    std::unique_ptr<TicketCardEnvironment> environment;
    std::unique_ptr<TicketCardListModel> cards;
    std::unique_ptr<test::QmlStage> stage;
};

// Cards that push the layout: long names in capitals, many choices, voided and marked lines,
// a long note, a highlighted name, a set menu's long course names.
QList<OrderGroupEntity> stressCards(const DateTime& now) {
    const auto line = [&](qint64 id, const char* name, qint64 quantity = 1) {
        return OrderItemEntity{.id = id,
                               .quantity = quantity,
                               .menuName = QString::fromUtf8(name),
                               .status = OrderItemStatus::preparing,
                               .preparing = now.addSecs(-580),
                               .estimatedCookTime = 10};
    };
    OrderEntity capitals({.id = 9001,
                          .dailyNumber = QStringLiteral("901"),
                          .type = OrderType::dinein,
                          .status = OrderStatus::process,
                          .preparing = now.addSecs(-1500)});
    capitals.edit().guest = QStringLiteral("WOLFGANG AMADEUS MONTGOMERY-WHITAKER");
    OrderItemEntity wagyu = line(1, "WAGYU SCOTCH FILLET MB9+ 400G WITH BONE MARROW AND JUS", 12);
    wagyu.isVoid = true;
    OrderItemEntity burger = line(2, "DOUBLE CHEESEBURGER", 3);
    for (int i = 0; i < 6; ++i) {
        burger.choices.append(OrderItemChoiceEntity{
            .choiceName = QStringLiteral("EXTRA PICKLES AND JALAPENOS %1").arg(i), .qty = 2, .created = now});
    }
    burger.note = QStringLiteral("NO ONION, NO TOMATO, SAUCE ON THE SIDE, CUT IN HALF, WELL DONE PLEASE");
    OrderItemEntity highlighted = line(3, "Highlighted Margherita Pizza With Extra Buffalo Mozzarella", 2);
    capitals.edit().orderItems = {wagyu, burger, highlighted, line(4, "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", 100)};
    capitals.edit().note = QStringLiteral(
        "ALLERGY: SEVERE PEANUT AND TREE NUT ALLERGY AT THIS TABLE. CHANGE GLOVES, "
        "CLEAN BOARDS AND USE THE SEPARATE FRYER.\nSECOND LINE\n\nFOURTH");

    OrderEntity courses({.id = 9002,
                         .dailyNumber = QStringLiteral("902"),
                         .type = OrderType::dinein,
                         .status = OrderStatus::process,
                         .preparing = now.addSecs(-600)});
    OrderItemPackageEntity package;
    for (qint64 number = 1; number <= 3; ++number) {
        OrderItemEntity child = line(20 + number, "SLOW-ROASTED HERITAGE CARROTS WITH WHIPPED GOAT CURD", 2);
        child.course = number * 10;
        child.parentId = 20;
        package.courses.append({.name = QStringLiteral("C"), .courseNumber = number * 10, .items = {child}});
    }
    OrderItemEntity menu = line(20, "DEGUSTATION MENU WITH MATCHED WINES", 2);
    menu.menuPackage = 2;
    menu.package = std::move(package);
    courses.edit().orderItems = {menu};
    return {OrderGroupEntity{.orders = {capitals}}, OrderGroupEntity{.orders = {courses}}};
}

// Every sample card on the current board at the smallest, the usual and the largest ticket
// text scale and both window sizes (checkCardsFit), the figures of each printed.
TEST_F(CardUi, SampleCardsFitTheirEstimatedHeights) {
    checkCardsFit(TicketCardVariant::currentOrders, SelectedCategoryType::currentOrders, {1.0, 0.5, 1.5},
                  {{1920, 1080}, {1280, 800}}, true);
}

// The held and the history cards differ from the current one in paddings, line limits and
// merging, which the estimate counts for them too.
TEST_F(CardUi, HeldAndHistoryCardsFitTheirEstimatedHeights) {
    checkCardsFit(TicketCardVariant::hold, SelectedCategoryType::hold, {1.0, 1.5}, {{1280, 800}}, false);
    checkCardsFit(TicketCardVariant::recentOrders, SelectedCategoryType::recentOrders, {1.0, 1.5}, {{1280, 800}},
                  false);
}

TEST_F(CardUi, AnUnchangedCardKeepsItsDelegateAcrossAPush) {
    ASSERT_GE(board.cards.size(), 3);
    cards->setGroups(board.cards);
    show(1280, 2400, 250);
    const QString keptKey = TicketCardPresenter::cardKeyOf(board.cards[0]);
    const QString changedKey = TicketCardPresenter::cardKeyOf(board.cards[1]);
    QQuickItem* kept = item(QStringLiteral("card:") + keptKey);
    QQuickItem* changed = item(QStringLiteral("card:") + changedKey);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(changed, nullptr);
    QQuickItem* keptIdentifier = item(QStringLiteral("cardIdentifier:") + keptKey);

    // The server pushes the second card's ticket with its first line now cooking.
    QList<OrderGroupEntity> pushed = board.cards;
    OrderEntity& ticket = pushed[1].orders.last();
    ticket.edit().orderItems.first().status = OrderItemStatus::cook;
    cards->setGroups(pushed);
    settle();
    EXPECT_EQ(item(QStringLiteral("card:") + keptKey), kept);
    EXPECT_EQ(item(QStringLiteral("cardIdentifier:") + keptKey), keptIdentifier);
    EXPECT_EQ(item(QStringLiteral("card:") + changedKey), changed) << "a changed card keeps its delegate too";
}

TEST_F(CardUi, TouchesReachTheBoardsSelection) {
    OrderSelectionManagerCubit selection;
    ShowCompletedCubit showCompleted;
    environment->follow(selection, showCompleted);
    cards->setGroups(board.cards);
    show(1280, 2400, 250);
    // The first card with an open line of its own.
    const OrderGroupEntity* target = nullptr;
    for (const OrderGroupEntity& card : board.cards) {
        if (!card.bistroGroupId && !card.orders.last()->orderItems.isEmpty()
            && card.orders.last()->status == OrderStatus::process) {
            target = &card;
            break;
        }
    }
    ASSERT_NE(target, nullptr);
    const QString key = TicketCardPresenter::cardKeyOf(*target);
    TicketCardPresenter* presenter = cards->presenter(key);
    ASSERT_NE(presenter, nullptr);
    const QString rowKey = presenter->rows()->rows().first().key;

    click(item(QStringLiteral("row:%1:%2").arg(key, rowKey)));
    EXPECT_EQ(selection.state().orderSelectionType, OrderSelectionType::multiItem);
    settle();
    QQuickItem* row = item(QStringLiteral("row:%1:%2").arg(key, rowKey));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->property("checkMark").toBool());

    // A double tap on the header offers the ticket's own actions; the single tap it started
    // never reaches the card.
    selection.deselect();
    QQuickItem* header = item(QStringLiteral("cardHeader:") + key);
    click(header);
    scheduler->advance(100);
    click(header);
    scheduler->advance(1000);
    EXPECT_EQ(selection.state().orderSelectionType, OrderSelectionType::order);
    EXPECT_TRUE(selection.state().ticketActionsOnly);
    settle();
    EXPECT_EQ(
        item(QStringLiteral("card:") + key)->property("border").value<QObject*>()->property("color").value<QColor>(),
        AppColor::selectedColor());
}

}  // namespace
}  // namespace kds
