#pragma once
// The Qt engine behind the embedding interface: one per view controller. It owns
// the messenger, the plugin registrars and their services, the life-cycle state,
// the application's exit-request handler and the next-frame callback; the view
// itself belongs to the controller, which destroys it first.

#include "kds/engine/app_entry.h"
#include "kds/engine/view_controller.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QQuickView;

namespace kds::engine::qtimpl {

class QtEngine final : public Engine {
public:
    QtEngine(const EngineProject& project, QQuickView* view);
    ~QtEngine() override;
    QtEngine(const QtEngine&) = delete;
    QtEngine& operator=(const QtEngine&) = delete;

    BinaryMessenger* messenger() override { return m_messenger.get(); }
    PluginRegistrar* registrarForPlugin(const std::string& pluginName) override;
    ServiceRegistry& services() override { return m_services; }
    void setNextFrameCallback(std::function<void()> callback) override;
    void reloadSystemFonts() override;
    int addLifecycleListener(LifecycleListener listener) override;
    void removeLifecycleListener(int token) override;
    void setExitRequestHandler(ExitRequestHandler handler) override;

    [[nodiscard]] QQuickView* view() const { return m_view; }
    // Called before the view goes while the engine stays: a view tearing its items down
    // tells of every child it drops, and once in its destructor it is no view to read.
    void releaseView();
    [[nodiscard]] const QString& assetsPath() const { return m_assetsPath; }

    // Runs the module's entry point on the next event-loop turn, so that whatever
    // the host does right after the controller is created (registering plugins,
    // opening its channels) is in place before the application starts.
    void scheduleEntry(AppEntryPoint entry);

    // Reports the state to the listeners when it differs from the current one. The
    // application starts resumed, so only changes from there are ever reported.
    void applyLifecycleState(LifecycleState state);
    // A close request of the top-level window; nullopt lets the host close.
    [[nodiscard]] std::optional<std::intptr_t> handleCloseRequest();
    void setTopLevelMessagePoster(ViewController::MessagePoster poster) { m_poster = std::move(poster); }

private:
    void runEntry(AppEntryPoint entry);
    [[nodiscard]] bool hasRootContent() const;
    [[nodiscard]] bool firstFrameMayCount() const { return m_entryRan && hasRootContent(); }
    void onContentChanged();
    void onFrameSwapped();
    void scheduleHiddenFrameCheck();
    void runNextFrameCallback();

    // Declared first so it is destroyed last: queued messenger tasks and timers
    // are bound to it and die with it, never running on a half-destroyed engine.
    std::unique_ptr<QObject> m_context;

    std::unique_ptr<Messenger> m_messenger;
    ServiceRegistry m_services;
    std::map<std::string, std::unique_ptr<PluginRegistrar>> m_registrars;
    std::filesystem::path m_assetsDir;
    QString m_assetsPath;
    QPointer<QQuickView> m_view;

    std::vector<std::string> m_arguments;
    std::vector<const char*> m_argv;
    bool m_entryRan = false;

    std::function<void()> m_nextFrame;
    bool m_hiddenCheckQueued = false;

    LifecycleState m_state = LifecycleState::Resumed;
    int m_nextListenerToken = 1;
    std::map<int, std::shared_ptr<LifecycleListener>> m_listeners;

    ExitRequestHandler m_exitHandler;
    bool m_exitPending = false;
    bool m_closeApproved = false;
    ViewController::MessagePoster m_poster;
};

}  // namespace kds::engine::qtimpl
