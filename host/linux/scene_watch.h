#pragma once
// Development aids of the launcher that look into the engine's scene from outside, by
// objectName, as a person at the screen would: they know nothing of the application
// beyond the names of its items.
//
// SceneWatch reports the first frame on which each watched item is shown: a line
// "shown NAME NS" on stdout (NS the monotonic clock in nanoseconds, so that a parent
// process can time the launch against its own clock), and a screenshot when one was
// asked for, taken once the scene has come to rest (no new frame for a moment, so that
// what fades in is drawn in full). A name ending in '*' stands for any objectName that
// begins with the rest.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QString>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QQuickItem;
class QQuickView;
class QWindow;

namespace kds::host {

// The first item below scope, at any depth, whose objectName matches the pattern.
[[nodiscard]] QQuickItem* findNamedItem(QQuickItem* scope, const QString& pattern);
// Whether the item is drawn: it and every parent visible and not transparent.
[[nodiscard]] bool isShown(const QQuickItem* item);
// The item that matches the pattern in the window, when it is shown.
[[nodiscard]] QQuickItem* shownItem(QQuickView* view, const QString& pattern);

// Types the text into the window's focused item, one key per character with the character
// as its text, as a keyboard layout that has the character would send it.
void sendText(QWindow* window, const QString& text);

// Calls back once the window has drawn no new frame for quietMs (what fades in is drawn
// in full), or after mostMs at the latest, since a running clock never rests for long.
class SceneRest final : public QObject {
    Q_OBJECT
public:
    SceneRest(QQuickView* view, int quietMs, int mostMs);
    // Starts waiting, or waits afresh; the callback replaces an earlier one.
    void wait(std::function<void()> atRest);
    [[nodiscard]] bool waiting() const { return static_cast<bool>(m_atRest); }

private:
    void onFrameSwapped();
    void rested();

    QTimer m_quiet;
    QElapsedTimer m_since;
    int m_mostMs;
    std::function<void()> m_atRest;
};

// How long a scene must stay unchanged to be at rest, and how long to wait for that.
inline constexpr int kSceneRestMs = 400;
inline constexpr int kSceneRestMostMs = 3000;

struct WatchedItem {
    QString pattern;
    std::optional<std::filesystem::path> screenshot;
};

class SceneWatch final : public QObject {
    Q_OBJECT
public:
    SceneWatch(QQuickView* view, std::vector<WatchedItem> items);

    [[nodiscard]] bool failed() const { return m_failed; }

Q_SIGNALS:
    // Every watched item has been shown (and its screenshot written).
    void allShown();

private:
    void onFrameSwapped();
    void takeScreenshots();
    void finishIfDone();

    QQuickView* m_view;
    std::vector<WatchedItem> m_pending;
    // Shown, waiting for the scene to rest before the screenshot.
    std::vector<WatchedItem> m_resting;
    SceneRest m_rest;
    std::atomic<qint64> m_swappedAtNs{0};
    bool m_failed = false;
    bool m_finished = false;
};

}  // namespace kds::host
