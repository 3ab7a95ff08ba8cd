/*
 * Finds items of the scene by objectName, types text into a window and reports watched items when
 * they first appear. Each swapped frame records its time and queues a look at the scene on the
 * watcher's own thread. An item found shown leaves the pending list and, if it wants a picture,
 * waits in the resting list until SceneRest calls back. Once both lists are empty, allShown goes
 * out a single time.
 */
#include "scene_watch.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickView>

#include <chrono>
#include <cstdio>
#include <utility>

namespace kds::host {

namespace {

bool matches(const QString& objectName, const QString& pattern) {
    // "row*" matches "row" and "row12"; without the star the whole name must be equal.
    if (pattern.endsWith(u'*'))
        return objectName.startsWith(QStringView(pattern).chopped(1));
    return objectName == pattern;
}

}  // namespace

QQuickItem* findNamedItem(QQuickItem* scope, const QString& pattern) {
    for (QQuickItem* child : scope->childItems()) {
        if (matches(child->objectName(), pattern))
            return child;
        if (QQuickItem* found = findNamedItem(child, pattern))
            return found;
    }
    return nullptr;
}

bool isShown(const QQuickItem* item) {
    // An item's own opacity says nothing of its parents', so the whole chain is walked. Null skips
    // the loop and gives false.
    for (const QQuickItem* each = item; each != nullptr; each = each->parentItem()) {
        if (!each->isVisible() || each->opacity() <= 0)
            return false;
    }
    return item != nullptr && item->window() != nullptr;
}

QQuickItem* shownItem(QQuickView* view, const QString& pattern) {
    // Only the first match in depth-first order counts: while that one is hidden, the result is
    // null even if a later match is shown.
    QQuickItem* item = findNamedItem(view->contentItem(), pattern);
    return isShown(item) ? item : nullptr;
}

void sendText(QWindow* window, const QString& text) {
    for (qsizetype at = 0; at < text.size();) {
        // A surrogate pair goes out as one key: "a" and an emoji are three code units but two
        // presses.
        const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(at, length);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QGuiApplication::sendEvent(window, &press);
        QGuiApplication::sendEvent(window, &release);
        at += length;
    }
}

SceneRest::SceneRest(QQuickView* view, int quietMs, int mostMs) : m_mostMs(mostMs) {
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietMs);
    connect(&m_quiet, &QTimer::timeout, this, &SceneRest::rested);
    // Queued, because the signal may come from the render thread and a QTimer must be started on
    // its own thread.
    connect(view, &QQuickWindow::frameSwapped, this, &SceneRest::onFrameSwapped, Qt::QueuedConnection);
}

void SceneRest::wait(std::function<void()> atRest) {
    m_atRest = std::move(atRest);
    m_since.start();
    m_quiet.start();
}

void SceneRest::onFrameSwapped() {
    // With 400 and 3000, a frame at 2900 ms still restarts the timer, so the callback comes near
    // 3300 ms; later frames no longer delay it.
    if (m_atRest && m_since.elapsed() < m_mostMs)
        m_quiet.start();
}

void SceneRest::rested() {
    // Emptied before the call, so the callback may itself call wait().
    if (auto atRest = std::exchange(m_atRest, {}))
        atRest();
}

SceneWatch::SceneWatch(QQuickView* view, std::vector<WatchedItem> items)
    : m_view(view), m_pending(std::move(items)), m_rest(view, kSceneRestMs, kSceneRestMostMs) {
    // The time is taken where the frame is swapped, which may be the render thread; the
    // scene is read on this thread afterwards.
    connect(
        m_view, &QQuickWindow::frameSwapped, this,
        [this] {
            m_swappedAtNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
        },
        Qt::DirectConnection);
    connect(m_view, &QQuickWindow::frameSwapped, this, &SceneWatch::onFrameSwapped, Qt::QueuedConnection);
}

void SceneWatch::onFrameSwapped() {
    if (m_pending.empty())
        return;
    const qint64 ns = m_swappedAtNs;
    std::erase_if(m_pending, [&](const WatchedItem& watched) {
        if (shownItem(m_view, watched.pattern) == nullptr)
            return false;
        std::printf("shown %s %lld\n", qPrintable(watched.pattern), static_cast<long long>(ns));
        std::fflush(stdout);
        if (watched.screenshot) {
            // Only the first item starts the wait; those that join later share its screenshot
            // moment without prolonging it.
            if (m_resting.empty())
                m_rest.wait([this] { takeScreenshots(); });
            m_resting.push_back(watched);
        }
        return true;
    });
    finishIfDone();
}

void SceneWatch::takeScreenshots() {
    for (const WatchedItem& watched : std::exchange(m_resting, {})) {
        const QString path = QFileInfo(QFile::decodeName(watched.screenshot->c_str())).absoluteFilePath();
        const QImage image = m_view->grabWindow();
        if (image.isNull() || !image.save(path, "PNG")) {
            std::fprintf(stderr, "kds-launch: could not write the screenshot %s\n", qPrintable(path));
            // A failed write still counts as done, so allShown is not held up; failed() tells the
            // caller.
            m_failed = true;
        } else {
            std::printf("%s\n", qPrintable(path));
            std::fflush(stdout);
        }
    }
    finishIfDone();
}

void SceneWatch::finishIfDone() {
    if (m_pending.empty() && m_resting.empty() && !m_finished) {
        m_finished = true;
        Q_EMIT allShown();
    }
}

}  // namespace kds::host
