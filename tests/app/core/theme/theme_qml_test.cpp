/*
 * Reads the theme through a real QML engine and drags a list in a real window. The ThemeQml tests
 * build an item whose bindings call the theme singletons, then change the engine's theme object
 * from C++ and look at what the bindings give. The numbers expected of that item depend on the
 * view width, so the tests set it before they create the item. The ListDrag tests send mouse and
 * touch events to a plain ListView and look at how far its content has moved.
 */
#include "core/theme/app_color.h"
#include "core/theme/app_theme_qml.h"
#include "core/theme/theme_registration.h"

#include <QPointingDevice>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace kds {
namespace {

// GoogleTest builds a new fixture for each test, and a theme belongs to its engine, so a width or
// text scale set in one test does not reach the next.
class ThemeQml : public ::testing::Test {
protected:
    void SetUp() override {
        registerThemeTypes();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
    }

    // Compiles QML held in memory; the URL names the document in error messages and is the base
    // for relative paths. On failure this records the QML errors and returns null, so callers
    // assert on the result before they read properties. The caller owns the object and must drop
    // it before the engine goes, which a local in the test body does.
    std::unique_ptr<QObject> create(const QByteArray& qml) {
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl::fromLocalFile(QStringLiteral("/theme-probe/ThemeProbe.qml")));
        std::unique_ptr<QObject> object(component.create());
        EXPECT_NE(object, nullptr) << component.errorString().toStdString();
        return object;
    }

    [[nodiscard]] AppThemeQml* theme() { return AppThemeQml::forEngine(&m_engine); }

    QQmlEngine m_engine;
};

const QByteArray probe = R"(
import QtQuick
import Kds.Theme
Item {
    property color cook: AppColor.cookStatusColor
    property color grey: AppColor.greyTextColor
    property real scaled: AppTheme.scaleSize(10)
    property real scaledForTicket: AppTheme.scaleSize(10, 1.5)
    property real clamped: AppTheme.scaleSizeClamped(16, 20, 14)
    property real icon: AppTheme.appBarIconSize
    property font body: AppTheme.bodyMedium
    property font highlighted: AppTheme.menuHighlighted(AppTheme.bodySmall, true)
    property color text: AppTheme.textColor
}
)";

TEST_F(ThemeQml, SingletonsAreReachableFromQml) {
    ASSERT_NE(theme(), nullptr);
    theme()->setViewWidth(900);
    const std::unique_ptr<QObject> object = create(probe);
    ASSERT_NE(object, nullptr);

    EXPECT_EQ(object->property("cook").value<QColor>(), AppColor::cookStatusColor());
    EXPECT_EQ(object->property("grey").value<QColor>().alpha(), 153);
    EXPECT_DOUBLE_EQ(object->property("scaled").toReal(), 10);
    // A text scale of 1.5 counts as no more than 1.1 here: 10 * 1.1 = 11.
    EXPECT_DOUBLE_EQ(object->property("scaledForTicket").toReal(), 11);
    EXPECT_DOUBLE_EQ(object->property("clamped").toReal(), 16);
    EXPECT_DOUBLE_EQ(object->property("icon").toReal(), 20);
    EXPECT_EQ(object->property("text").value<QColor>(), AppColor::blackTextColor());

    const QFont body = object->property("body").value<QFont>();
    EXPECT_EQ(body.family(), QStringLiteral("Inter"));
    EXPECT_EQ(body.pixelSize(), 17);
    const QFont highlighted = object->property("highlighted").value<QFont>();
    EXPECT_EQ(highlighted.family(), QStringLiteral("Inter"));
    EXPECT_EQ(highlighted.pixelSize(), 17);
    EXPECT_EQ(highlighted.weight(), QFont::Black);
}

// A binding that scales a size must follow the window, or a view keeps the sizes of the
// width it was first built at (after a fullscreen toggle, for one).
TEST_F(ThemeQml, BindingsFollowTheMetrics) {
    theme()->setViewWidth(900);
    const std::unique_ptr<QObject> object = create(probe);
    ASSERT_NE(object, nullptr);

    // Twice the width doubles the scaled size from 10 to 20 and the body font from 17 to 34. The
    // clamped size would go from 16 to 32 but stops at its upper bound of 20.
    theme()->setViewWidth(1800);
    EXPECT_DOUBLE_EQ(object->property("scaled").toReal(), 20);
    EXPECT_DOUBLE_EQ(object->property("clamped").toReal(), 20);
    EXPECT_DOUBLE_EQ(object->property("icon").toReal(), 26);
    EXPECT_EQ(object->property("body").value<QFont>().pixelSize(), 34);

    // The factor is limited on both sides: 1.5 raises 20 to just 22, and 0.8 leaves it at 20.
    theme()->setTextScaleFactor(1.5);
    EXPECT_DOUBLE_EQ(object->property("scaled").toReal(), 22);
    theme()->setTextScaleFactor(0.8);
    EXPECT_DOUBLE_EQ(object->property("scaled").toReal(), 20);
}

TEST_F(ThemeQml, FollowsTheWindowWidth) {
    QWindow window;
    window.resize(1800, 600);
    // The width is taken over at once, without waiting for a resize.
    theme()->followWindow(&window);
    EXPECT_DOUBLE_EQ(theme()->viewWidth(), 1800);

    window.resize(450, 600);
    EXPECT_DOUBLE_EQ(theme()->viewWidth(), 450);
    // Half of 900 would halve the icon from 20 to 10, but it stops at 16.
    EXPECT_DOUBLE_EQ(theme()->appBarIconSize(), 16);

    // Null ends the following: the last width stays, and the old window's later resize has no
    // effect.
    theme()->followWindow(nullptr);
    window.resize(900, 600);
    EXPECT_DOUBLE_EQ(theme()->viewWidth(), 450);
}

TEST_F(ThemeQml, EachEngineHasItsOwnTheme) {
    QQmlEngine other;
    ASSERT_NE(AppThemeQml::forEngine(&other), nullptr);
    EXPECT_NE(AppThemeQml::forEngine(&other), theme());
    EXPECT_EQ(AppThemeQml::forEngine(&m_engine), theme());
    EXPECT_EQ(AppThemeQml::forEngine(nullptr), nullptr);
}

TEST_F(ThemeQml, RefusesAWidthThatIsNotOne) {
    theme()->setViewWidth(1200);
    theme()->setViewWidth(-1);
    // NaN compares false with everything, so a check for "zero or less" alone would let it
    // through.
    theme()->setViewWidth(std::numeric_limits<qreal>::quiet_NaN());
    EXPECT_DOUBLE_EQ(theme()->viewWidth(), 1200);
}

// Kitchen panels are driven by touch and by mice alike: a list drags with either.
class ListDrag : public ::testing::Test {
protected:
    void SetUp() override {
        // The QML contains spaces, quotes and a % sign of its own, so it has to be percent-encoded
        // to survive as a URL. A hundred rows of 40 pixels in a 300 pixel view leave ample room to
        // scroll.
        m_view.setSource(QUrl(QStringLiteral("data:text/plain,")
                              + QString::fromUtf8(R"(
import QtQuick
ListView {
    width: 200; height: 300
    model: 100
    delegate: Rectangle { width: 200; height: 40; color: index % 2 ? "white" : "grey" }
}
)")
                                    .toUtf8()
                                    .toPercentEncoding()));
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use m_list
        // without checking it.
        ASSERT_EQ(m_view.status(), QQuickView::Ready);
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_list = m_view.rootObject();
        ASSERT_NE(m_list, nullptr);
    }

    [[nodiscard]] qreal contentY() const { return m_list->property("contentY").toReal(); }

    QQuickView m_view;
    // Owned by m_view, as the root object of its QML.
    QQuickItem* m_list = nullptr;
};

TEST_F(ListDrag, DragsWithAMouse) {
    QTest::mousePress(&m_view, Qt::LeftButton, {}, QPoint(100, 250));
    // Moves 200 pixels in steps of ten, about a frame apart. The list starts to move once the drag
    // threshold is passed, so the tests ask for more than 100 pixels and not for the exact
    // distance.
    for (int y = 240; y >= 50; y -= 10) {
        QTest::mouseMove(&m_view, QPoint(100, y), 16);
    }
    QTest::mouseRelease(&m_view, Qt::LeftButton, {}, QPoint(100, 50), 16);
    EXPECT_GT(contentY(), 100);
}

TEST_F(ListDrag, DragsByTouch) {
    QPointingDevice* touchScreen = QTest::createTouchDevice();
    QTest::touchEvent(&m_view, touchScreen).press(0, QPoint(100, 250));
    for (int y = 240; y >= 50; y -= 10) {
        // Touch events take no delay of their own, so the pause between steps is made here. Each
        // sequence is sent when its temporary ends with the statement.
        QTest::qWait(16);
        QTest::touchEvent(&m_view, touchScreen).move(0, QPoint(100, y));
    }
    QTest::touchEvent(&m_view, touchScreen).release(0, QPoint(100, 50));
    EXPECT_GT(contentY(), 100);
}

}  // namespace
}  // namespace kds
