// A scripted engine for host tests. No Qt and no platform calls, so the same code
// serves the Linux tests and the mingw build of the Windows host.

#include "kds/engine/stub_script.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace kds::engine {

namespace {

// Named ahead of its definition because State below keeps a pointer to the current controller.
class StubViewController;

// A task waiting for pump(), tagged with the serial of the engine whose messenger posted it. The
// tag lets the end of one engine remove its own tasks and leave those of another in place.
struct QueuedTask {
    std::uint64_t engineSerial = 0;
    Messenger::Task task;
};

// Shared by the stub engine classes and the functions of the stub namespace. reset() restores the
// script and the records field by field, so a field added to either group needs its line there
// too, with the same default as here.
struct State {
    // Script.
    bool engineFails = false;
    bool viewFails = false;
    NativeWindow viewWindow = stub::kDefaultViewWindow;
    unsigned defaultDpi = 96;
    std::map<NativeMonitor, unsigned> monitorDpi;
    std::map<unsigned, std::intptr_t> handledMessages;

    // Records.
    std::vector<NativeMonitor> dpiQueries;
    std::vector<stub::OfferedMessage> offered;
    std::vector<stub::CreateCall> creates;
    std::vector<std::string> registrarRequests;
    int forceRedraws = 0;
    int fontReloads = 0;
    std::vector<std::vector<std::string>> channelsAtEngineEnd;

    // Live objects; not touched by reset().
    std::deque<QueuedTask> queue;
    // Not owned. The newest controller puts itself here and takes itself out when it ends; an
    // older controller that is still alive does not move back in, so the pointer is then null.
    StubViewController* current = nullptr;
    int liveControllers = 0;
    // Starts at 1 because dropTasks() reads 0 as every engine.
    std::uint64_t nextEngineSerial = 1;
};

// A local static is built on first use, so it is ready even for a caller that runs while other
// static objects are still being initialised.
State& state() {
    static State s;
    return s;
}

// Drops the queued tasks of one engine (all when serial is 0). The tasks are
// destroyed after they left the queue, since destroying one may queue another.
void dropTasks(std::uint64_t serial) {
    auto& queue = state().queue;
    std::deque<QueuedTask> dropped;
    std::deque<QueuedTask> kept;
    // With serials 1, 2, 1 queued and serial 1 given, two tasks go to dropped and one to kept,
    // each list in the queue's order.
    for (auto& task : queue) {
        (serial == 0 || task.engineSerial == serial ? dropped : kept).push_back(std::move(task));
    }
    queue = std::move(kept);
    dropped.clear();
}

// The engine's messenger, remembering which channels have a handler so tests can
// check that a host released its channels before the engine.
class RecordingMessenger final : public BinaryMessenger {
public:
    // The inner messenger posts its tasks through this function. It captures the serial by value
    // and finds the queue through state(), so posting does not touch this object.
    explicit RecordingMessenger(std::uint64_t serial)
        : m_inner([serial](Messenger::Task task) {
              state().queue.push_back({serial, std::move(task)});
          }) {}

    void send(const std::string& channel, Message message, Reply reply) override {
        m_inner.send(channel, std::move(message), std::move(reply));
    }

    // An empty handler releases the channel. The set holds a name once, so replacing a handler
    // changes nothing in it and a single release removes it.
    void setMessageHandler(const std::string& channel, Handler handler) override {
        // Tested before the handler is moved from below, since a moved-from function need not be
        // empty or full.
        if (handler) {
            m_handled.insert(channel);
        } else {
            m_handled.erase(channel);
        }
        m_inner.setMessageHandler(channel, std::move(handler));
    }

    [[nodiscard]] std::vector<std::string> handledChannels() const { return {m_handled.begin(), m_handled.end()}; }

private:
    Messenger m_inner;
    std::set<std::string> m_handled;
};

class StubEngine final : public Engine {
public:
    StubEngine(std::uint64_t serial, std::filesystem::path assetsPath)
        : m_serial(serial), m_messenger(serial), m_assetsPath(std::move(assetsPath)) {}

    // The body runs while the members are still whole, so the channel list can be read from the
    // messenger. The engine's queued tasks go now, or a later pump() would run them against a
    // messenger that no longer exists.
    ~StubEngine() override {
        state().channelsAtEngineEnd.push_back(m_messenger.handledChannels());
        dropTasks(m_serial);
    }

    BinaryMessenger* messenger() override { return &m_messenger; }

    PluginRegistrar* registrarForPlugin(const std::string& pluginName) override {
        state().registrarRequests.push_back(pluginName);
        // The first request for a name inserts a null entry, which is filled below; later requests
        // get the same registrar back. The record above still grows with every request.
        auto& registrar = m_registrars[pluginName];
        if (!registrar) {
            registrar = std::make_unique<PluginRegistrar>(pluginName, &m_messenger, &m_services, m_assetsPath);
        }
        return registrar.get();
    }

    ServiceRegistry& services() override { return m_services; }

    void setNextFrameCallback(std::function<void()> callback) override { m_nextFrame = std::move(callback); }

    void reloadSystemFonts() override { ++state().fontReloads; }

    int addLifecycleListener(LifecycleListener listener) override {
        // Tokens count up and are not reused after a removal, so an old token cannot remove a
        // newer listener.
        const int token = m_nextListenerToken++;
        m_lifecycleListeners.emplace(token, std::move(listener));
        return token;
    }

    void removeLifecycleListener(int token) override { m_lifecycleListeners.erase(token); }

    void setExitRequestHandler(ExitRequestHandler handler) override { m_exitRequestHandler = std::move(handler); }

    [[nodiscard]] RecordingMessenger& recordingMessenger() { return m_messenger; }
    [[nodiscard]] bool hasNextFrameCallback() const { return static_cast<bool>(m_nextFrame); }

    bool drawFrame() {
        if (!m_nextFrame) {
            return false;
        }
        // Taken out first: the callback may set a new one, or end the engine.
        auto callback = std::exchange(m_nextFrame, nullptr);
        // The local variable owns the callable while it runs, and no member is touched afterwards,
        // so this engine may be gone when the call returns.
        callback();
        return true;
    }

private:
    std::uint64_t m_serial;
    RecordingMessenger m_messenger;
    ServiceRegistry m_services;
    std::filesystem::path m_assetsPath;
    // Declared after the messenger and the services, whose addresses the registrars receive, so
    // that the registrars are destroyed before both.
    std::map<std::string, std::unique_ptr<PluginRegistrar>> m_registrars;
    std::function<void()> m_nextFrame;
    std::map<int, LifecycleListener> m_lifecycleListeners;
    int m_nextListenerToken = 1;
    ExitRequestHandler m_exitRequestHandler;
};

class StubView final : public View {
public:
    explicit StubView(NativeWindow window) : m_window(window) {}
    [[nodiscard]] NativeWindow nativeWindow() const override { return m_window; }

private:
    NativeWindow m_window;
};

// Owns the engine and the view, either of which may be null when the script asked for a failure.
// Its constructor and destructor keep the live count and the current pointer in step.
class StubViewController final : public ViewController {
public:
    StubViewController(std::unique_ptr<StubEngine> engine, std::unique_ptr<StubView> view)
        : m_engine(std::move(engine)), m_view(std::move(view)) {
        ++state().liveControllers;
        state().current = this;
    }

    ~StubViewController() override {
        // An older controller may end after a newer one took its place; the newer one then stays
        // current.
        if (state().current == this) {
            state().current = nullptr;
        }
        --state().liveControllers;
        // The view goes before the engine. The current pointer was cleared first, so code run by
        // this teardown finds no current engine through the stub functions if this controller was
        // the current one.
        m_view.reset();
        m_engine.reset();
    }

    Engine* engine() override { return m_engine.get(); }
    View* view() override { return m_view.get(); }
    [[nodiscard]] StubEngine* stubEngine() { return m_engine.get(); }

    void forceRedraw() override { ++state().forceRedraws; }

    std::optional<std::intptr_t> handleTopLevelWindowProc(NativeWindow window, unsigned message, std::uintptr_t wparam,
                                                          std::intptr_t lparam) override {
        // Recorded before the lookup, so declined messages are listed as well.
        state().offered.push_back({window, message, wparam, lparam});
        const auto& handled = state().handledMessages;
        // Presence in the map decides, not the value: after handleMessage(5, 0) the answer to
        // message 5 is an optional holding 0, which differs from the empty one of a declined
        // message.
        if (auto it = handled.find(message); it != handled.end()) {
            return it->second;
        }
        return std::nullopt;
    }

    void setTopLevelMessagePoster(MessagePoster poster) override { m_poster = std::move(poster); }

    bool post(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
        if (!m_poster) {
            return false;
        }
        m_poster(message, wparam, lparam);
        return true;
    }

private:
    std::unique_ptr<StubEngine> m_engine;
    std::unique_ptr<StubView> m_view;
    MessagePoster m_poster;
};

// Null in two cases: no controller is current, or the current one was created without an engine.
StubEngine* currentEngine() {
    auto* controller = state().current;
    return controller ? controller->stubEngine() : nullptr;
}

}  // namespace

// A controller comes back even when the script asks for a failure; the caller sees the failure as
// a null engine() or view(). The call is recorded in either case.
std::unique_ptr<ViewController> ViewController::create(int width, int height, const EngineProject& project) {
    auto& s = state();
    s.creates.push_back(
        {width, height, project.dataPath(), project.modulePath(), project.assetsPath(), project.entrypointArguments()});
    std::unique_ptr<StubEngine> engine;
    std::unique_ptr<StubView> view;
    // A failed engine also means no view, whatever viewFails says, and uses up no serial.
    if (!s.engineFails) {
        engine = std::make_unique<StubEngine>(s.nextEngineSerial++, project.assetsPath());
        if (!s.viewFails) {
            view = std::make_unique<StubView>(s.viewWindow);
        }
    }
    return std::make_unique<StubViewController>(std::move(engine), std::move(view));
}

// A value set for the monitor wins over the default, even if it is 0.
unsigned dpiForMonitor(NativeMonitor monitor) {
    auto& s = state();
    s.dpiQueries.push_back(monitor);
    if (auto it = s.monitorDpi.find(monitor); it != s.monitorDpi.end()) {
        return it->second;
    }
    return s.defaultDpi;
}

namespace stub {

void reset() {
    auto& s = state();
    s.engineFails = false;
    s.viewFails = false;
    s.viewWindow = kDefaultViewWindow;
    s.defaultDpi = 96;
    s.monitorDpi.clear();
    s.handledMessages.clear();
    s.dpiQueries.clear();
    s.offered.clear();
    s.creates.clear();
    s.registrarRequests.clear();
    s.forceRedraws = 0;
    s.fontReloads = 0;
    s.channelsAtEngineEnd.clear();
    // Serial 0 drops the tasks of every engine. The serial counter is left alone, so an engine
    // that is still alive shares its number with no later one.
    dropTasks(0);
}

void setEngineFails(bool fails) {
    state().engineFails = fails;
}
void setViewFails(bool fails) {
    state().viewFails = fails;
}
void setViewWindow(NativeWindow window) {
    state().viewWindow = window;
}

void setMonitorDpi(NativeMonitor monitor, unsigned dpi) {
    state().monitorDpi[monitor] = dpi;
}
void setDefaultDpi(unsigned dpi) {
    state().defaultDpi = dpi;
}
std::vector<NativeMonitor> dpiQueries() {
    return state().dpiQueries;
}

void handleMessage(unsigned message, std::intptr_t result) {
    state().handledMessages[message] = result;
}
void declineMessage(unsigned message) {
    state().handledMessages.erase(message);
}
std::vector<OfferedMessage> offeredMessages() {
    return state().offered;
}

bool postToTopLevel(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
    auto* controller = state().current;
    return controller && controller->post(message, wparam, lparam);
}

std::vector<CreateCall> createCalls() {
    return state().creates;
}
int liveControllers() {
    return state().liveControllers;
}
Engine* engine() {
    return currentEngine();
}
std::vector<std::string> registrarRequests() {
    return state().registrarRequests;
}
int forceRedrawCount() {
    return state().forceRedraws;
}
int reloadSystemFontsCount() {
    return state().fontReloads;
}

bool hasNextFrameCallback() {
    auto* engine = currentEngine();
    return engine && engine->hasNextFrameCallback();
}

bool drawFrame() {
    auto* engine = currentEngine();
    return engine && engine->drawFrame();
}

std::vector<std::string> handledChannels() {
    auto* engine = currentEngine();
    return engine ? engine->recordingMessenger().handledChannels() : std::vector<std::string>{};
}

std::vector<std::vector<std::string>> channelsHandledAtEngineEnd() {
    return state().channelsAtEngineEnd;
}

// Tasks run in the order they were queued. If two tasks are waiting and each queues one more,
// which queues nothing, the result is 4. A task that always queues another would keep this loop
// from ending.
std::size_t pump() {
    std::size_t ran = 0;
    auto& queue = state().queue;
    while (!queue.empty()) {
        // Moved out and popped before it runs, because the task may append to the queue or, by
        // ending an engine, have dropTasks() replace its contents. The reference stays valid, as
        // it names the State member itself.
        auto task = std::move(queue.front().task);
        queue.pop_front();
        task();
        ++ran;
    }
    return ran;
}

std::size_t pendingTasks() {
    return state().queue.size();
}

// Without a current engine nothing is sent and the list is empty, just as when no reply came.
std::vector<Bytes> sendMessage(const std::string& channel, Bytes message) {
    // Shared with the reply callback, which a handler may keep beyond this call; a late reply then
    // goes into a list that still exists, though the copy returned here does not show it.
    auto replies = std::make_shared<std::vector<Bytes>>();
    auto* engine = currentEngine();
    if (!engine) {
        return {};
    }
    engine->messenger()->send(channel, std::move(message),
                              [replies](BinaryMessenger::Message reply) { replies->push_back(std::move(reply)); });
    // Runs the whole queue, so tasks of other live engines run as well.
    pump();
    return *replies;
}

CallOutcome invokeMethod(const std::string& channel, const std::string& method, const Value& arguments) {
    CallOutcome outcome;
    // Told apart from a silent handler by the error text: "no engine" here, "no reply" from the
    // default of CallOutcome. The reply count is 0 in both.
    if (!currentEngine()) {
        outcome.reply = std::unexpected(CodecError{"no engine"});
        return outcome;
    }
    const auto replies = sendMessage(channel, StandardMethodCodec::encodeMethodCall({method, arguments}));
    outcome.replyCount = static_cast<int>(replies.size());
    if (!replies.empty()) {
        // With two replies the count is 2 and the second one is decoded, so a test should look at
        // the count as well.
        outcome.reply = StandardMethodCodec::decodeEnvelope(replies.back());
    }
    return outcome;
}

}  // namespace stub

}  // namespace kds::engine
