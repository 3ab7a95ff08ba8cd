/*
 * Scenes load QML into the view, then find items by objectName and click them, with settle()
 * running the event loop between steps. The scenes themselves gather in one process-wide list,
 * filled by static registrars through add() and read through all().
 */
#include "screenshot_scene.h"

#include "root_view_driver.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlEngine>
#include <QQuickView>
#include <QTest>
#include <QTimer>

namespace kds::screenshots {

SceneContext::SceneContext(QQuickView& view, QString assetsRoot) : m_view(view), m_assetsRoot(std::move(assetsRoot)) {}

QQmlEngine& SceneContext::engine() const {
    return *m_view.engine();
}

bool SceneContext::load(const QUrl& source, const QVariantMap& properties) {
    // Must come before setSource(), which creates the root item with these properties.
    m_view.setInitialProperties(properties);
    m_view.setSource(source);
    if (m_view.status() != QQuickView::Ready) {
        for (const QQmlError& error : m_view.errors()) {
            qWarning().noquote() << error.toString();
        }
        return false;
    }
    return true;
}

QQuickItem* SceneContext::root() const {
    return m_view.rootObject();
}

QQuickItem* SceneContext::find(const QString& objectName) const {
    // The window's item tree, which holds the popups' items too (in its overlay).
    return findItemIn(m_view.contentItem(), objectName);
}

bool SceneContext::click(const QString& objectName) {
    QQuickItem* item = find(objectName);
    if (item == nullptr) {
        qWarning().noquote() << "No item named" << objectName << "to click";
        return false;
    }
    // Scene coordinates are the window's: an unscaled 100x40 item at (20, 10) is clicked at (70,
    // 30).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&m_view, Qt::LeftButton, {}, centre.toPoint());
    return true;
}

void SceneContext::settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void SceneRegistry::add(ScreenshotScene scene) {
    // Well defined, as the list itself is not const, only the reference to it.
    const_cast<QList<ScreenshotScene>&>(all()).append(std::move(scene));
}

const QList<ScreenshotScene>& SceneRegistry::all() {
    // Built on first use: registrars in different files run in no fixed order, so a
    // namespace-scope list might not exist yet.
    static QList<ScreenshotScene> scenes;
    return scenes;
}

}  // namespace kds::screenshots
