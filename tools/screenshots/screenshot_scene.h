#pragma once

// A screen kds-screenshots can render. Each file of scenes registers its own with
// KDS_SCREENSHOT_SCENE, so a new screen is one function in a new file (listed in this
// folder's CMakeLists.txt):
//
//     namespace {
//     QCoro::Task<void> showLoginError(kds::screenshots::SceneContext& scene)
//     {
//         scene.load(QUrl(QStringLiteral("qrc:/Kds/App/MyApp.qml")));
//         ... drive the view into the state to capture, awaiting what it needs ...
//         co_return;
//     }
//     } // namespace
//     KDS_SCREENSHOT_SCENE("login-error", "the login page after a wrong password", showLoginError);
//
// The tool renders one scene at one window size per run (scripts/screenshots runs it for
// every scene and size), so scenes never see each other's state.

#include <QCoro/QCoroTask>
#include <QList>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class QQuickView;
class QQmlEngine;

namespace kds::screenshots {

// What a scene works with: the window it is drawn in, sized as asked, and helpers to
// drive it.
class SceneContext {
public:
    SceneContext(QQuickView& view, QString assetsRoot);

    [[nodiscard]] QQuickView& view() const { return m_view; }
    [[nodiscard]] QQmlEngine& engine() const;
    // The folder holding "assets/" (the staged data/app_assets).
    [[nodiscard]] const QString& assetsRoot() const { return m_assetsRoot; }

    // Shows a QML file as the window's root item, with these initial properties. Returns
    // false (and logs the errors) when it does not load.
    bool load(const QUrl& source, const QVariantMap& properties = {});
    [[nodiscard]] QQuickItem* root() const;
    // The first item of the window with this objectName, dialogs' items included; null
    // when there is none.
    [[nodiscard]] QQuickItem* find(const QString& objectName) const;
    // A mouse click at the centre of the named item; false when there is no such item.
    bool click(const QString& objectName);
    // Lets the view run (animations, loading, painting) for this long.
    void settle(int ms = 250);
    // Keeps an object the scene made (a root view driver, say) until the picture is taken.
    void keep(std::shared_ptr<void> object) { m_kept.append(std::move(object)); }

private:
    QQuickView& m_view;
    QString m_assetsRoot;
    QList<std::shared_ptr<void>> m_kept;
};

using SceneFunction = QCoro::Task<void> (*)(SceneContext& scene);

struct ScreenshotScene {
    // The PNG's name stem, such as "kit-controls".
    QString name;
    QString description;
    SceneFunction show = nullptr;
};

class SceneRegistry {
public:
    static void add(ScreenshotScene scene);
    [[nodiscard]] static const QList<ScreenshotScene>& all();
};

struct SceneRegistrar {
    SceneRegistrar(const char* name, const char* description, SceneFunction show) {
        SceneRegistry::add({QString::fromUtf8(name), QString::fromUtf8(description), show});
    }
};

}  // namespace kds::screenshots

#define KDS_SCREENSHOT_SCENE_JOIN2(a, b) a##b
#define KDS_SCREENSHOT_SCENE_JOIN(a, b) KDS_SCREENSHOT_SCENE_JOIN2(a, b)
#define KDS_SCREENSHOT_SCENE(name, description, function)                                                    \
    static const ::kds::screenshots::SceneRegistrar KDS_SCREENSHOT_SCENE_JOIN(kdsScreenshotScene, __LINE__)( \
        name, description, function)
