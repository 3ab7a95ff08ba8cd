/*
 * Tests the fullscreen controller and its F11 shortcut against a fake host window on the other end
 * of a method channel. The controller records a wish at once, sends it, and then takes over the
 * host's answer or goes back if the request fails. Messages travel through the Qt event loop, so a
 * test sees the state in between until it calls processPostedEvents. Signals are counted to catch
 * a missing or needless change, and captured log lines show why a request failed.
 */
#include "core/services/engine_services.h"
#include "core/services/fullscreen_service.h"

#include "support/task_runner.h"
#include "window_channel.h"

#include "kds/engine/binary_messenger.h"
#include "kds/engine/method_channel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QStringList>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kds {
namespace {

using test::processPostedEvents;

// Collects the debug lines written while it lives.
class LogCapture {
public:
    // The category's debug output is switched on first, as a disabled category would never reach
    // the handler.
    LogCapture() {
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("kds.services.fullscreen.debug=true"));
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    [[nodiscard]] const QStringList& lines() const { return s_lines; }

private:
    // Qt takes a plain function pointer here, which cannot carry an object, so the lines are
    // static and one capture should live at a time. Messages of any category or level are
    // collected.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { s_lines.append(message); }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// The host window as the launcher and the Windows host present it to the protocol.
class FakeWindow final : public host::FullscreenTarget {
public:
    [[nodiscard]] bool isFullscreen() const override { return m_fullscreen; }
    // The request is noted even when it is refused, so a test can tell a refusal from a call that
    // never came.
    void applyFullscreen(bool wanted) override {
        requests.push_back(wanted);
        if (!refuse) {
            m_fullscreen = wanted;
        }
    }
    // The state the host opened the window in.
    void openAs(bool fullscreen) { m_fullscreen = fullscreen; }

    std::vector<bool> requests;
    bool refuse = false;

private:
    bool m_fullscreen = false;
};

// A messenger delivering on the event loop, as the Qt engine's does, with a host on the
// window channel when the test gives it one.
class WindowChannelFixture : public ::testing::Test {
protected:
    void serveWindow() {
        m_host.setMethodCallHandler(
            [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
                host::answerWindowCall(call, std::move(result), m_window);
            });
    }
    // Replaces the handler set before; a null one leaves the channel unserved.
    void serve(engine::MethodChannel::Handler handler) { m_host.setMethodCallHandler(std::move(handler)); }

    // Each delivery is queued instead of run in place, which keeps the answer away until the test
    // turns the event loop. The messenger is declared first because the channel and the controller
    // below use it and must be destroyed before it.
    engine::Messenger m_messenger{[](engine::Messenger::Task task) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
    }};
    engine::MethodChannel m_host{&m_messenger, host::kWindowChannelName};
    FakeWindow m_window;
    FullscreenController m_controller{[this] { return static_cast<engine::BinaryMessenger*>(&m_messenger); }};
};

TEST_F(WindowChannelFixture, ToggleRecordsAtOnceAndFollowsTheHostsAnswer) {
    // App and host each have their own constant for the channel name. If they drifted apart, calls
    // would find no handler, so a mismatch stops the build.
    static_assert(std::string_view(kWindowChannel) == std::string_view(host::kWindowChannelName));
    serveWindow();
    QSignalSpy changed(&m_controller, &FullscreenController::fullscreenChanged);

    m_controller.toggleFullscreen();
    EXPECT_TRUE(m_controller.isFullscreen());  // before the host has even seen it
    EXPECT_EQ(changed.count(), 1);
    processPostedEvents();
    EXPECT_EQ(m_window.requests, std::vector<bool>{true});
    EXPECT_TRUE(m_window.isFullscreen());
    EXPECT_TRUE(m_controller.isFullscreen());
    // The host's answer agrees with the record, so it must not signal again.
    EXPECT_EQ(changed.count(), 1);

    m_controller.toggleFullscreen();
    processPostedEvents();
    EXPECT_EQ(m_window.requests, (std::vector<bool>{true, false}));
    EXPECT_FALSE(m_controller.isFullscreen());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(WindowChannelFixture, TheHostsAnswerWins) {
    serveWindow();
    m_window.refuse = true;
    QSignalSpy changed(&m_controller, &FullscreenController::fullscreenChanged);

    m_controller.toggleFullscreen();
    processPostedEvents();

    EXPECT_FALSE(m_controller.isFullscreen());
    // One change to fullscreen when the toggle is recorded, one back when the host answers that
    // its window stayed as it was.
    EXPECT_EQ(changed.count(), 2);
}

// Hosts that do not give what the app asks for, each with the tail of the line it logs:
// an error answer, "not implemented", nobody serving the channel, an answer that is no
// truth value. The error answer is the one the host gives a call it cannot do.
struct FailingHost {
    const char* name;
    engine::MethodChannel::Handler host;  // null: nobody serves the channel
    QString line;
};
// Each handler is paired with the log tail it must cause. "Not implemented" and an unserved
// channel share one text, since the caller cannot tell them apart. The lambdas keep the bare
// character pointers, so pass string literals or text that lives as long as the cases.
std::vector<FailingHost> failingHosts(const char* method, const char* errorCode, const char* errorMessage) {
    const QString noHandler = QStringLiteral("no handler for %1 on brasslane/window").arg(QLatin1String(method));
    return {
        {"error answer",
         [errorCode, errorMessage](const engine::MethodCall&, std::unique_ptr<engine::MethodResult> result) {
             result->error(errorCode, errorMessage);
         },
         QStringLiteral("%1: %2").arg(QLatin1String(errorCode), QLatin1String(errorMessage))},
        {"not implemented",
         [](const engine::MethodCall&, std::unique_ptr<engine::MethodResult> result) { result->notImplemented(); },
         noHandler},
        {"no handler", nullptr, noHandler},
        {"answer without a truth value",
         [](const engine::MethodCall&, std::unique_ptr<engine::MethodResult> result) { result->success("yes"); },
         QStringLiteral("the host answered without a truth value")},
    };
}

TEST_F(WindowChannelFixture, FailedRequestsAreLoggedAndGoBack) {
    const std::vector<FailingHost> cases =
        failingHosts("setFullscreen", "bad-arguments", "setFullscreen expects a bool");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round swaps the handler on the same controller. This works because a failed request
        // leaves the controller windowed, which is where the next toggle has to start.
        serve(c.host);
        LogCapture log;
        QSignalSpy changed(&m_controller, &FullscreenController::fullscreenChanged);

        m_controller.toggleFullscreen();
        EXPECT_TRUE(m_controller.isFullscreen());
        processPostedEvents();

        EXPECT_FALSE(m_controller.isFullscreen());
        // Up and back again: the wish and its withdrawal are both signalled.
        EXPECT_EQ(changed.count(), 2);
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[FULLSCREEN] couldn't set fullscreen to true: ") + c.line});
    }
}

TEST_F(WindowChannelFixture, TheStateIsLearntFromTheHostsWindowAndTheToggleActsOnIt) {
    serveWindow();
    // A new controller starts out windowed, so the fullscreen round is the one that proves the
    // host was really asked.
    for (const bool opened : {true, false}) {
        SCOPED_TRACE(opened);
        m_window.openAs(opened);
        m_window.requests.clear();
        FullscreenController controller([this] { return static_cast<engine::BinaryMessenger*>(&m_messenger); });

        ASSERT_TRUE(test::runTask(controller.learnFromHost()).has_value());
        EXPECT_EQ(controller.isFullscreen(), opened);
        EXPECT_TRUE(m_window.requests.empty());  // asking changes nothing

        controller.toggleFullscreen();
        processPostedEvents();
        // Had the toggle ignored what was learnt, a window opened in fullscreen would be asked for
        // fullscreen again instead of being asked to leave it.
        EXPECT_EQ(m_window.requests, std::vector<bool>{!opened});
        EXPECT_EQ(controller.isFullscreen(), !opened);
    }
}

TEST_F(WindowChannelFixture, AHostThatCannotTellLeavesTheRecordAsItIs) {
    const std::vector<FailingHost> cases = failingHosts("isFullscreen", "unavailable", "no window yet");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A working host first brings the record to true, and the failing one is put in
        // afterwards. With the initial false, a record left alone would look the same as one that
        // was reset.
        serveWindow();
        m_controller.setFullscreen(true);
        processPostedEvents();
        ASSERT_TRUE(m_controller.isFullscreen());
        serve(c.host);
        // Created after the setup, so the lines hold just what the failed question logs.
        LogCapture log;

        ASSERT_TRUE(test::runTask(m_controller.learnFromHost()).has_value());
        EXPECT_TRUE(m_controller.isFullscreen());
        EXPECT_EQ(log.lines(),
                  QStringList{QStringLiteral("[FULLSCREEN] the host did not tell its window's state: ") + c.line});
    }

    // Nor does having no messenger at all.
    FullscreenController alone([] { return static_cast<engine::BinaryMessenger*>(nullptr); });
    ASSERT_TRUE(test::runTask(alone.learnFromHost()).has_value());
    EXPECT_FALSE(alone.isFullscreen());
}

TEST(FullscreenController, WithoutAMessengerTheRequestFailsAtOnce) {
    LogCapture log;
    FullscreenController controller([] { return static_cast<engine::BinaryMessenger*>(nullptr); });
    controller.setFullscreen(true);
    // The event loop has not turned since the request: with no messenger there is nothing to wait
    // for, and the record must already be back.
    EXPECT_FALSE(controller.isFullscreen());
    EXPECT_EQ(log.lines().size(), 1);
    // An empty log yields an empty string here, so the check fails without reading past the end.
    // The reason after the colon is left open.
    EXPECT_TRUE(log.lines().value(0).startsWith(QStringLiteral("[FULLSCREEN] couldn't set fullscreen to true: ")));
}

TEST_F(WindowChannelFixture, AnAnswerForAControllerThatIsGoneIsDropped) {
    serveWindow();
    auto controller = std::make_unique<FullscreenController>([this] { return &m_messenger; });
    controller->toggleFullscreen();
    // The call is still in the queue when the controller goes away. The host then carries it out
    // and answers, and that answer must not touch the destroyed object.
    controller.reset();
    processPostedEvents();
    EXPECT_TRUE(m_window.isFullscreen());
}

// Sends the event straight through the application's event filters and returns once it is handled,
// so the event can live on the stack and the window need not be shown.
void press(QWindow& window, int key, QEvent::Type type = QEvent::KeyPress, bool autoRepeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(&window, &event);
}

TEST_F(WindowChannelFixture, F11TogglesOncePerPress) {
    serveWindow();
    FullscreenShortcutFilter filter(m_controller);
    // Installed on the application, the filter sees key events for any window, so the one below
    // needs no setup.
    QCoreApplication::instance()->installEventFilter(&filter);
    QWindow window;

    press(window, Qt::Key_F11);
    press(window, Qt::Key_F11, QEvent::KeyPress, true);  // held down: repeats
    press(window, Qt::Key_F11, QEvent::KeyPress, true);
    press(window, Qt::Key_F11, QEvent::KeyRelease);
    press(window, Qt::Key_F10);
    processPostedEvents();
    EXPECT_TRUE(m_controller.isFullscreen());
    // The first press alone made a request. Had the two repeats counted, there would be three; the
    // release and F10 must add none either.
    EXPECT_EQ(m_window.requests, std::vector<bool>{true});

    // A new press after the release toggles again, this time back to windowed.
    press(window, Qt::Key_F11);
    processPostedEvents();
    EXPECT_FALSE(m_controller.isFullscreen());

    QCoreApplication::instance()->removeEventFilter(&filter);
}

TEST(FullscreenShortcut, F11WithoutAHostStaysWindowedAndSaysWhy) {
    // The shared controller over the engine's messenger, which nobody serves here.
    engine::Messenger messenger([](engine::Messenger::Task task) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
    });
    // The shared controller looks for its messenger in the engine services, so this comes before
    // the key press.
    EngineServices::install(&messenger, nullptr);
    listenForFullscreenShortcut();
    listenForFullscreenShortcut();  // installing twice must not toggle twice
    LogCapture log;
    QWindow window;

    press(window, Qt::Key_F11);
    // Two filters would have toggled there and back, leaving the state windowed here.
    EXPECT_TRUE(isFullscreen());
    // The missing handler is reported through the queue, so the state falls back and the line is
    // logged during this call.
    processPostedEvents();

    EXPECT_FALSE(isFullscreen());
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral(
                  "[FULLSCREEN] couldn't set fullscreen to true: no handler for setFullscreen on brasslane/window")});

    // The filter lives as long as the application; take it away for the tests after this one.
    delete QCoreApplication::instance()->findChild<FullscreenShortcutFilter*>();
    // The messenger is a local of this test; the services must let go of it before it is
    // destroyed.
    EngineServices::resetForTesting();
}

}  // namespace
}  // namespace kds
