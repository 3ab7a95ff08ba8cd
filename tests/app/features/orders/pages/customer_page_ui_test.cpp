// The customer pick-up display's QML drawn offscreen over a board of its own: before the
// first board it says it is waiting in a text that can be read, and its exit button stands
// out from what lies behind it in every state.

#include "features/orders/presentation/pages/customer_page_presenter.h"

#include "core/state/cubit.h"
#include "core/theme/app_color.h"
#include "support/qml_stage.h"

#include <QColor>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace kds {
namespace {

class CustomerBoard final : public Cubit<OrderState> {
public:
    CustomerBoard() : Cubit(OrderLoading{}) {}
    void set(OrderState state) { emit(std::move(state)); }
};

// The contrast ratio of a colour (its alpha blended over the ground) against an opaque ground,
// as the accessibility guidelines measure it: 1 for none, 21 for black on white.
double contrast(const QColor& colour, const QColor& ground) {
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const auto luminance = [&](double r, double g, double b) {
        return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const double a = colour.alphaF();
    const double over =
        luminance(a * colour.redF() + (1 - a) * ground.redF(), a * colour.greenF() + (1 - a) * ground.greenF(),
                  a * colour.blueF() + (1 - a) * ground.blueF());
    const double under = luminance(ground.redF(), ground.greenF(), ground.blueF());
    return (std::max(over, under) + 0.05) / (std::min(over, under) + 0.05);
}

class CustomerPageUi : public ::testing::Test {
protected:
    void SetUp() override {
        CustomerPagePresenter::Dependencies deps;
        deps.board = &m_board;
        deps.isFullscreen = [] { return true; };
        deps.toggleFullscreen = [] {};
        deps.refetchSilently = [] {};
        deps.closePage = [] {};
        m_presenter = std::make_unique<CustomerPagePresenter>(std::move(deps));
        ASSERT_TRUE(m_stage.show(QUrl(QStringLiteral("qrc:/Kds/Dashboard/CustomerPage.qml")),
                                 {{QStringLiteral("presenter"), QVariant::fromValue<QObject*>(m_presenter.get())}}));
    }
    void TearDown() override {
        m_stage.close();
        m_presenter.reset();
    }

    [[nodiscard]] QQuickItem* item(const QString& name) const { return m_stage.find(name); }
    [[nodiscard]] QColor colourOf(const QString& name) const { return item(name)->property("color").value<QColor>(); }
    [[nodiscard]] QRectF boxOf(const QString& name) const {
        QQuickItem* at = item(name);
        return at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
    }

    CustomerBoard m_board;
    std::unique_ptr<CustomerPagePresenter> m_presenter;
    test::QmlStage m_stage;
};

TEST_F(CustomerPageUi, TheWaitingStateAndTheExitButtonCanBeRead) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("customerWaiting")) != nullptr; }));
    QQuickItem* waiting = item(QStringLiteral("customerWaiting"));
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_EQ(waiting->property("text").toString(), QStringLiteral("Waiting for orders\u2026"));
    QQuickItem* ground = item(QStringLiteral("customerWaitingPanel"));
    ASSERT_NE(ground, nullptr) << "the waiting text stands on the page's white";
    ASSERT_TRUE(ground->isVisible());
    const QColor panel = ground->property("color").value<QColor>();
    EXPECT_GE(contrast(colourOf(QStringLiteral("customerWaiting")), panel), 4.5);
    // The exit button stands on the same panel, its icon clearly apart from it.
    EXPECT_TRUE(boxOf(QStringLiteral("customerWaitingPanel")).contains(boxOf(QStringLiteral("customerExit"))));
    EXPECT_GE(contrast(colourOf(QStringLiteral("dialogCloseButtonIcon")), panel), 3.0);

    // Once a board is shown, the exit button stands on the "Ready to collect" panel.
    m_board.set(OrderLoaded(SelectedCategoryType::currentOrders, std::nullopt, std::nullopt, {}, {}, {},
                            DateTime::utc(2024, 5, 1, 12, 0, 0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("customerWaiting"))->isVisible(); }));
    EXPECT_TRUE(item(QStringLiteral("customerReadyPanel"))->isVisible());
    EXPECT_TRUE(boxOf(QStringLiteral("customerReadyPanel")).contains(boxOf(QStringLiteral("customerExit"))));
    EXPECT_GE(contrast(colourOf(QStringLiteral("dialogCloseButtonIcon")), AppColor::customerPanelReadyColor()), 3.0);
}

}  // namespace
}  // namespace kds
