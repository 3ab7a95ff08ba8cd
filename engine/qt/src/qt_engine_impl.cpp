#include "qt_engine_impl.h"

#include "app_module.h"

#include "engine_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <exception>
#include <utility>

namespace kds::engine::qtimpl {

namespace {

// Runs code of the application, a plugin or the host from the event loop: nothing
// it throws may escape into Qt, and a failure is logged, not fatal to the display.
template <typename F>
void guarded(const char* what, F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const std::exception& e) {
        qCCritical(lcEngine) << what << "failed:" << e.what();
    } catch (...) {
        qCCritical(lcEngine) << what << "failed with an unknown exception";
    }
}

// Whether Qt draws the view without any other window being shown first.
bool drawsOnItsOwn(const QWindow& view) {
    return view.isExposed() || (view.isVisible() && !view.parent());
}

}  // namespace

QtEngine::QtEngine(const EngineProject& project, QQuickView* view)
    : m_context(std::make_unique<QObject>()),
      m_assetsDir(project.assetsPath()),
      m_assetsPath(QDir::cleanPath(pathText(project.assetsPath()))),
      m_view(view),
      m_arguments(project.entrypointArguments()) {
    QObject* context = m_context.get();
    m_messenger = std::make_unique<Messenger>([context](Messenger::Task task) {
        // Queued, never direct: a handler must not run inside its sender's stack.
        QMetaObject::invokeMethod(
            context, [task = std::move(task)] { guarded("a channel handler", task); }, Qt::QueuedConnection);
    });

    m_argv.reserve(m_arguments.size() + 1);
    for (const auto& argument : m_arguments)
        m_argv.push_back(argument.c_str());
    m_argv.push_back(nullptr);

    if (m_view) {
        // Queued: the callback runs after the render loop has finished the frame,
        // never inside it (and the threaded loop emits this on its render thread).
        QObject::connect(
            m_view, &QQuickWindow::frameSwapped, context, [this] { onFrameSwapped(); }, Qt::QueuedConnection);
        QObject::connect(m_view, &QQuickView::statusChanged, context, [this] { onContentChanged(); });
        QObject::connect(m_view->contentItem(), &QQuickItem::childrenChanged, context, [this] { onContentChanged(); });
    }
}

QtEngine::~QtEngine() {
    // Services may still send on the messenger while they go; the context (and with
    // it every task queued for it) outlives them and is destroyed last.
    m_registrars.clear();
    m_services = ServiceRegistry();
    m_messenger.reset();
}

PluginRegistrar* QtEngine::registrarForPlugin(const std::string& pluginName) {
    auto& registrar = m_registrars[pluginName];
    if (!registrar)
        registrar = std::make_unique<PluginRegistrar>(pluginName, m_messenger.get(), &m_services, m_assetsDir);
    return registrar.get();
}

void QtEngine::scheduleEntry(AppEntryPoint entry) {
    QTimer::singleShot(0, m_context.get(), [this, entry] { runEntry(entry); });
}

void QtEngine::runEntry(AppEntryPoint entry) {
    guarded("the application's entry point", [&] {
        const int code = entry(this, static_cast<int>(m_arguments.size()), m_argv.data());
        if (code != 0)
            qCWarning(lcEngine) << "the application's entry point returned" << code;
    });
    m_entryRan = true;
    scheduleHiddenFrameCheck();
}

// The first frame of the application: only a frame drawn after the entry point has
// run and put its root content into the view counts (content is the view's root
// object or any item under its content item). An application that holds back its
// first frame, for instance until its fonts are loaded, does so by not setting its
// root yet.
//
// - A view Qt is about to draw (exposed, or a top-level window shown and waiting
//   for the system to expose it): the callback runs on the first swapped frame
//   that counts.
// - Any other view: the frame is "ready" on the event-loop turn after the root
//   content exists, the entry point having returned, and the callback runs then.
//   That is a hidden window, and also a view shown inside a window that is not on
//   screen: Qt calls such a view visible, but draws nothing until its parent shows,
//   and the Windows host shows its window only from this very callback.
// Whichever comes first runs the callback, once.
bool QtEngine::hasRootContent() const {
    if (!m_view)
        return false;
    if (m_view->rootObject())
        return true;
    const QQuickItem* content = m_view->contentItem();
    return content && !content->childItems().isEmpty();
}

void QtEngine::setNextFrameCallback(std::function<void()> callback) {
    m_nextFrame = std::move(callback);
    if (!m_nextFrame || !m_view)
        return;
    if (m_view->isExposed())
        m_view->update();
    scheduleHiddenFrameCheck();
}

void QtEngine::releaseView() {
    if (m_view) {
        QObject::disconnect(m_view, nullptr, m_context.get(), nullptr);
        QObject::disconnect(m_view->contentItem(), nullptr, m_context.get(), nullptr);
    }
    m_view = nullptr;
}

void QtEngine::onContentChanged() {
    if (m_view && m_view->isExposed())
        m_view->update();
    scheduleHiddenFrameCheck();
}

void QtEngine::onFrameSwapped() {
    if (m_nextFrame && firstFrameMayCount())
        runNextFrameCallback();
}

void QtEngine::scheduleHiddenFrameCheck() {
    if (!m_nextFrame || !firstFrameMayCount() || m_hiddenCheckQueued)
        return;
    m_hiddenCheckQueued = true;
    QTimer::singleShot(0, m_context.get(), [this] {
        m_hiddenCheckQueued = false;
        if (!m_nextFrame || !firstFrameMayCount())
            return;
        if (drawsOnItsOwn(*m_view))
            m_view->update();  // the swapped frame will run it
        else
            runNextFrameCallback();
    });
}

void QtEngine::runNextFrameCallback() {
    // Taken out first: the callback may set the next one.
    auto callback = std::exchange(m_nextFrame, {});
    guarded("the next-frame callback", callback);
}

void QtEngine::reloadSystemFonts() {
    // Nothing to do on Linux: Qt reads fontconfig when it starts and the application
    // brings its own fonts from its assets. Kept for the Windows font-change message.
    qCDebug(lcEngine) << "system font reload requested; nothing to reload on this platform";
}

int QtEngine::addLifecycleListener(LifecycleListener listener) {
    const int token = m_nextListenerToken++;
    m_listeners.emplace(token, std::make_shared<LifecycleListener>(std::move(listener)));
    return token;
}

void QtEngine::removeLifecycleListener(int token) {
    m_listeners.erase(token);
}

void QtEngine::applyLifecycleState(LifecycleState state) {
    if (state == m_state)
        return;
    m_state = state;
    // A listener may add or remove listeners; one removed meanwhile is not called.
    const auto listeners = m_listeners;
    for (const auto& [token, listener] : listeners) {
        if (!m_listeners.contains(token) || !*listener)
            continue;
        guarded("a life-cycle listener", [&] { (*listener)(state); });
    }
}

void QtEngine::setExitRequestHandler(ExitRequestHandler handler) {
    m_exitHandler = std::move(handler);
}

std::optional<std::intptr_t> QtEngine::handleCloseRequest() {
    if (m_closeApproved) {
        // The close the application allowed, coming back: the host closes now.
        m_closeApproved = false;
        return std::nullopt;
    }
    if (!m_exitHandler)
        return std::nullopt;
    if (m_exitPending)
        return 0;  // already asking; a second click waits for the same answer

    m_exitPending = true;
    QPointer<QObject> alive = m_context.get();
    auto decided = std::make_shared<bool>(false);
    auto decide = [this, alive, decided](bool allow) {
        if (!alive || *decided)
            return;
        *decided = true;
        m_exitPending = false;
        if (!allow)
            return;
        m_closeApproved = true;
        // Posted on the next turn, so the close we are answering has been fully
        // handled before the host sees the next one.
        QTimer::singleShot(0, m_context.get(), [this] {
            if (m_poster)
                guarded("the top-level message poster", [this] { m_poster(message::kClose, 0, 0); });
            else
                qCWarning(lcEngine) << "the application allowed the close but the host gave no message poster";
        });
    };
    auto handler = m_exitHandler;  // the handler may replace itself
    try {
        handler(decide);
        return 0;
    } catch (const std::exception& e) {
        qCCritical(lcEngine) << "the exit-request handler failed:" << e.what();
    } catch (...) {
        qCCritical(lcEngine) << "the exit-request handler failed with an unknown exception";
    }
    // A handler that failed can no longer answer: let the window close rather than
    // leave a display that can never be shut.
    *decided = true;
    m_exitPending = false;
    return std::nullopt;
}

}  // namespace kds::engine::qtimpl
