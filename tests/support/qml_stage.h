#pragma once

// QmlStage: the window a UI test draws one QML view in, offscreen, set up as start-up sets
// up the display's own (app/main.cpp): the theme's types registered and the engine's theme
// following the window, the application's QML modules on the import path, the view kit's
// services and icons (from the staged assets) installed, the root item sized to the
// window; the Inter font loaded once per process. The test shows its view in it, finds
// items by objectName and drives them through Qt's test events, as a cook's touches would.
//
//     test::QmlStage stage;                                   // 1280x800
//     ASSERT_TRUE(stage.show(QUrl(QStringLiteral("qrc:/Kds/Dashboard/DashboardPage.qml")),
//                            {{QStringLiteral("presenter"), QVariant::fromValue<QObject*>(presenter)}}));
//     stage.click(QStringLiteral("pageForward"));
//     EXPECT_TRUE(QTest::qWaitFor([&] { return stage.text(QStringLiteral("pageNumber")) == "2"; }));
//
// The window is made with the stage and goes with it (or with close(), for a test that must
// end it before its other members). Items are searched in the window's whole item tree,
// which holds the popups' and dialogs' items too (in its overlay).

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickView;

namespace kds::test {

// The first item below scope, at any depth (each child before its next sibling), with this
// objectName; null when there is none or scope is null.
[[nodiscard]] QQuickItem* findItem(QQuickItem* scope, const QString& objectName);

class QmlStage {
public:
    // What show() waits for: the window drawn, or also active (holding the keyboard focus,
    // for a test that types or needs the window's focus item).
    enum class Window { exposed, active };
    // Whether settle() lets the items a change removed go (their deferred deletes), or keeps
    // them in memory, so that a test comparing items by address cannot take a new item made
    // where a removed one stood for a kept one.
    enum class Removed { kept, freed };

    explicit QmlStage(QSize size = QSize(1280, 800));
    ~QmlStage();
    QmlStage(const QmlStage&) = delete;
    QmlStage& operator=(const QmlStage&) = delete;

    // Loads source as the window's root item with these initial properties (the root's
    // required ones), then shows the window and waits for it. Fails, naming the cause (the
    // QML errors among them), when the fonts did not load, the view is not ready or the
    // window is not shown.
    [[nodiscard]] ::testing::AssertionResult show(const QUrl& source, const QVariantMap& properties = {},
                                                  Window wait = Window::exposed);
    // The same for a root item given as QML text.
    [[nodiscard]] ::testing::AssertionResult showQml(const QByteArray& qml, Window wait = Window::exposed);
    // Ends the window now (a closed stage finds nothing).
    void close();

    [[nodiscard]] QQuickView* view() const { return m_view.get(); }
    [[nodiscard]] QQmlEngine* engine() const;
    [[nodiscard]] QQuickItem* root() const;

    [[nodiscard]] QQuickItem* find(const QString& objectName) const;
    // Found and visible, with every item it stands in.
    [[nodiscard]] bool shows(const QString& objectName) const;
    // Its "text" property; empty when there is no such item.
    [[nodiscard]] QString text(const QString& objectName) const;
    [[nodiscard]] QPoint centreOf(QQuickItem* item) const;

    // A mouse click at the item's centre; fails the test when there is no such item.
    void click(QQuickItem* item) const;
    void click(const QString& objectName) const;

    // Waits until the window has placed what it draws next: layouts and positioners place
    // their children when a frame is prepared, so an item that has just appeared may still
    // stand where nothing is drawn yet. False when it did not within the time.
    bool waitUntilLaidOut(int timeoutMs = 5000) const;
    // Lays out and draws what changed, frame after frame, for the tests that measure what
    // was drawn.
    void settle(Removed removed = Removed::kept) const;

private:
    [[nodiscard]] ::testing::AssertionResult shown(Window wait);

    std::unique_ptr<QQuickView> m_view;
};

}  // namespace kds::test
