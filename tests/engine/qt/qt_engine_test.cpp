// The Qt engine against a real module, a real QQuickView and the offscreen platform.

#include "test_app_record.h"

#include "kds/engine/app_entry.h"
#include "kds/engine/qt_engine.h"
#include "kds/engine/view_controller.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace kds::engine {
namespace {

using testing::TestAppRecord;

// The test module only asks whether a service of this name is present, so the type needs no
// members besides the name it is published under.
struct HostService {
    static constexpr const char* kServiceName = testing::kHostServiceName;
};

// Lets the event loop take a few turns: enough for anything queued "for the next
// turn" to have run, without waiting on a clock.
void pump(int turns = 5) {
    // Several turns let work that queues further work finish too. Tests use this before asserting
    // that something did not happen, where there is no condition to wait for.
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The project is a local that ends with this call, so the controller must not depend on it
// afterwards.
std::unique_ptr<ViewController> start(std::vector<std::string> arguments = {},
                                      const std::filesystem::path& dir = KDS_TEST_PROJECT_DIR) {
    EngineProject project(dir);
    project.setEntrypointArguments(std::move(arguments));
    return ViewController::create(640, 480, project);
}

// Null until the module's entry point has published its record, so the lookup also tells whether
// the entry point has run.
std::shared_ptr<TestAppRecord> record(Engine* engine) {
    return engine->services().find<TestAppRecord>();
}

// Waiting runs the event loop, which the entry point needs in order to start; it ends as soon as
// the record appears, or gives false after five seconds.
bool waitForEntry(Engine* engine) {
    return QTest::qWaitFor([engine] { return record(engine) != nullptr; }, 5000);
}

// Creates the root from inline text, so there is no file and both URLs stay empty. The component
// is a child of the view and is deleted with it. A second call puts a new root in place of the
// first.
void setInlineRoot(QQuickView* view) {
    auto* component = new QQmlComponent(view->engine(), view);
    component->setData("import QtQuick\nItem {}", QUrl());
    view->setContent(QUrl(), component, component->create());
}

TEST(QtEngine, EntryRunsOnTheTurnAfterCreateSoTheHostRegistersFirst) {
    // The non-ASCII and the empty argument check that the bytes arrive unchanged and that an empty
    // string does not end the list or get dropped.
    auto controller = start({"first", "zweite ü", ""});
    Engine* engine = controller->engine();
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(controller->view(), nullptr);

    EXPECT_EQ(record(engine), nullptr) << "the entry point ran inside create";
    // This must come before the wait below: the module looks for the service once, when its entry
    // point starts, and would record false if it were published later.
    engine->registrarForPlugin("HostPlugin")->publish(std::make_shared<HostService>());

    ASSERT_TRUE(waitForEntry(engine));
    EXPECT_TRUE(record(engine)->hostServiceSeen);
    EXPECT_EQ(record(engine)->arguments, (std::vector<std::string>{"first", "zweite ü", ""}));
}

TEST(QtEngine, NoEngineWithoutAModuleAndItsEntryPoint) {
    QTemporaryDir empty;
    QTemporaryDir garbage;
    { std::ofstream(garbage.filePath("app.so").toStdString()) << "not a library"; }
    // The three directories fail at successive stages: finding the file, loading it, and finding
    // the entry point in a library that does load.
    const std::vector<std::pair<const char*, std::filesystem::path>> cases = {
        {"no module", empty.path().toStdString()},
        {"not a library", garbage.path().toStdString()},
        {"no entry point", KDS_TEST_NOENTRY_DIR},
    };
    for (const auto& [name, dir] : cases) {
        SCOPED_TRACE(name);
        auto controller = start({}, dir);
        // A failed start still gives a controller. The failure shows as a null engine and a null
        // view, which a host has to check before using either.
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->engine(), nullptr);
        EXPECT_EQ(controller->view(), nullptr);
        // A host that feeds messages anyway gets them declined.
        EXPECT_EQ(controller->handleTopLevelWindowProc(0, message::kClose, 0, 0), std::nullopt);
        // Nothing is asserted here: the step passes if the call returns although there is no view
        // to redraw.
        controller->forceRedraw();
    }
}

TEST(QtEngine, ViewAndQmlEngineAreSetUpForTheModule) {
    EngineProject project(KDS_TEST_PROJECT_DIR);
    auto controller = ViewController::create(640, 480, project);
    Engine* engine = controller->engine();
    QQuickView* view = qt::quickView(engine);
    ASSERT_NE(view, nullptr);

    EXPECT_EQ(qt::quickView(controller->view()), view);
    // The handle carries the address of the QWindow, so the view is converted to that base before
    // the two pointers are compared.
    EXPECT_EQ(reinterpret_cast<QWindow*>(controller->view()->nativeWindow()), static_cast<QWindow*>(view));
    EXPECT_EQ(view->size(), QSize(640, 480));
    EXPECT_EQ(view->resizeMode(), QQuickView::SizeRootObjectToView);
    // Creating the view sizes it but leaves showing it to the host.
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(qt::qmlEngine(engine), view->engine());
    EXPECT_TRUE(view->engine()->importPathList().contains(QStringLiteral("qrc:/")));

    const QString assets = QFile::decodeName(project.assetsPath().c_str());
    EXPECT_EQ(qt::assetsPath(engine), assets);
    // The trailing slash matters when relative URLs are resolved: against "/x/app_assets/" the
    // name "a.png" gives "/x/app_assets/a.png", but without the slash the last segment is replaced
    // and it gives "/x/a.png".
    EXPECT_EQ(view->engine()->baseUrl(), QUrl::fromLocalFile(assets + QLatin1Char('/')));
}

TEST(QtEngine, RegistrarsAreOnePerNameAndPublishIntoTheEngine) {
    EngineProject project(KDS_TEST_PROJECT_DIR);
    auto controller = ViewController::create(640, 480, project);
    Engine* engine = controller->engine();

    PluginRegistrar* audio = engine->registrarForPlugin("Audio");
    EXPECT_EQ(engine->registrarForPlugin("Audio"), audio);
    PluginRegistrar* other = engine->registrarForPlugin("Other");
    EXPECT_NE(other, audio);
    EXPECT_EQ(audio->pluginName(), "Audio");
    EXPECT_EQ(audio->messenger(), engine->messenger());
    EXPECT_EQ(audio->assetsPath(), project.assetsPath());

    // Published through one registrar and looked up on the engine: the registrars share the
    // engine's services instead of keeping their own.
    other->publish(std::make_shared<HostService>());
    EXPECT_TRUE(engine->services().has(HostService::kServiceName));
}

TEST(QtEngine, MessagesAreDeliveredOnALaterTurn) {
    auto controller = start();
    BinaryMessenger* messenger = controller->engine()->messenger();
    std::vector<std::string> events;
    messenger->setMessageHandler("test/echo",
                                 [&](const BinaryMessenger::Message& message, BinaryMessenger::Reply reply) {
                                     events.push_back("handled");
                                     reply(message);
                                 });

    messenger->send("test/echo", {1, 2, 3}, [&](BinaryMessenger::Message reply) {
        events.push_back(reply == BinaryMessenger::Message{1, 2, 3} ? "reply" : "wrong reply");
    });
    // The event loop has not run since the send, so any event recorded by now would come from
    // inside that call.
    EXPECT_TRUE(events.empty()) << "the handler ran inside send";

    // Two events are expected, one from the handler and one from the reply; the comparison below
    // also fixes their order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 2; }, 5000));
    EXPECT_EQ(events, (std::vector<std::string>{"handled", "reply"}));
}

TEST(QtEngine, HiddenViewFirstFrameWaitsForTheRootContent) {
    auto controller = start();
    Engine* engine = controller->engine();
    int calls = 0;
    engine->setNextFrameCallback([&] { ++calls; });

    // The module was started without the root argument, so its entry point finishes and leaves the
    // view empty. That separates "entry has run" from "content is there".
    ASSERT_TRUE(waitForEntry(engine));
    pump();
    EXPECT_EQ(calls, 0) << "no root content yet, so no first frame";

    QQuickView* view = qt::quickView(engine);
    setInlineRoot(view);
    EXPECT_EQ(calls, 0) << "ran inside the change, not on the next turn";
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, 5000));
    EXPECT_FALSE(view->isVisible());

    // New root content could trigger the callback again if it were still registered after its
    // first run.
    setInlineRoot(view);
    pump();
    EXPECT_EQ(calls, 1) << "runs once";
}

TEST(QtEngine, HiddenViewFirstFrameFollowsARootMadeByTheEntryPoint) {
    auto controller = start({testing::kWithRootArgument});
    Engine* engine = controller->engine();
    bool entryHadRun = false;
    int calls = 0;
    engine->setNextFrameCallback([&] {
        // The module publishes its record before it creates the root, so a callback caused by that
        // root must find the record.
        entryHadRun = record(engine) != nullptr;
        ++calls;
    });

    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 5000));
    // The wait ends at the first call, so these extra turns are what would expose a second one.
    pump();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(entryHadRun);
}

TEST(QtEngine, ShownViewFirstFrameIsTheFirstSwappedOne) {
    auto controller = start({testing::kWithRootArgument});
    Engine* engine = controller->engine();
    QQuickView* view = qt::quickView(engine);
    int swapped = 0;
    QObject::connect(view, &QQuickWindow::frameSwapped, view, [&] { ++swapped; });
    // Minus one means the callback has not run. Zero would mean it ran before any swap was
    // counted, which the final check rejects.
    int swappedAtCallback = -1;
    engine->setNextFrameCallback([&] { swappedAtCallback = swapped; });

    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return swappedAtCallback >= 0; }, 5000));
    EXPECT_GE(swappedAtCallback, 1);
    view->hide();
}

TEST(QtEngine, WindowMessagesTranslateToLifecycleChangesAndAreDeclined) {
    auto controller = start();
    Engine* engine = controller->engine();
    std::vector<LifecycleState> reported;
    engine->addLifecycleListener([&](LifecycleState state) { reported.push_back(state); });

    using S = LifecycleState;
    struct Step {
        const char* what;
        unsigned message;
        std::uintptr_t wparam;
        std::optional<S> reported;  // none: no change
    };
    // The rows run in order on one engine and each starts from the state the previous one left, so
    // moving a row changes what is expected. For example, "activated by a click" reports nothing
    // because the row before already led to Resumed, and "maximised" is silent after "restored"
    // but reports Resumed after "hidden". In 0x10000 the low word is 0, which means deactivated
    // although the whole value is not zero.
    const Step steps[] = {
        {"deactivated", message::kActivate, 0, S::Inactive},
        {"deactivated again", message::kActivate, 0, std::nullopt},
        {"activated", message::kActivate, 1, S::Resumed},
        {"activated by a click", message::kActivate, 2, std::nullopt},
        {"deactivated while minimised", message::kActivate, 0x10000, S::Inactive},
        {"minimised", message::kSize, 1, S::Hidden},
        {"restored", message::kSize, 0, S::Resumed},
        {"maximised", message::kSize, 2, std::nullopt},
        {"hidden", message::kShowWindow, 0, S::Hidden},
        {"shown", message::kShowWindow, 1, std::nullopt},
        {"font change", message::kFontChange, 0, std::nullopt},
        {"other message", 0x0200, 0, std::nullopt},
        {"maximised again", message::kSize, 2, S::Resumed},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        reported.clear();
        // Even a message that changes the state is declined, so the host's own handling of it
        // still goes on.
        EXPECT_EQ(controller->handleTopLevelWindowProc(0, step.message, step.wparam, 0), std::nullopt);
        // A row without a change expects an empty list, so a repeated report of the same state
        // fails as well.
        EXPECT_EQ(reported, step.reported ? std::vector<S>{*step.reported} : std::vector<S>{});
    }
}

TEST(QtEngine, LifecycleListenersCanBeRemoved) {
    auto controller = start();
    Engine* engine = controller->engine();
    int first = 0;
    int second = 0;
    int secondToken = 0;
    // The token is captured by reference because the second listener is registered only
    // afterwards. The removal runs again on the second change, when that token is already gone,
    // and must do no harm.
    engine->addLifecycleListener([&](LifecycleState) {
        ++first;
        engine->removeLifecycleListener(secondToken);  // while the listeners are being called
    });
    secondToken = engine->addLifecycleListener([&](LifecycleState) { ++second; });

    controller->handleTopLevelWindowProc(0, message::kActivate, 0, 0);
    controller->handleTopLevelWindowProc(0, message::kActivate, 1, 0);
    EXPECT_EQ(first, 2);
    // Zero means the removal already holds for the change being delivered, not just for the next
    // one.
    EXPECT_EQ(second, 0);
}

// Plays the host's side of closing a window. A result of nullopt from close() means the host
// should go on and close; 0 means the engine took the message and the window stays for now. Posted
// messages are only recorded, not delivered, so a test that wants the posted close to arrive calls
// close() again itself.
class CloseRequest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = start();
        engine = controller->engine();
        controller->setTopLevelMessagePoster(
            [this](unsigned message, std::uintptr_t, std::intptr_t) { posted.push_back(message); });
    }
    std::optional<std::intptr_t> close() { return controller->handleTopLevelWindowProc(0, message::kClose, 0, 0); }

    std::unique_ptr<ViewController> controller;
    Engine* engine = nullptr;
    std::vector<unsigned> posted;
};

TEST_F(CloseRequest, WithoutAHandlerTheHostCloses) {
    EXPECT_EQ(close(), std::nullopt);
    pump();
    EXPECT_TRUE(posted.empty());
}

TEST_F(CloseRequest, AllowedCloseComesBackOnceAndThenPassesThrough) {
    int asked = 0;
    engine->setExitRequestHandler([&](std::function<void(bool)> decide) {
        ++asked;
        decide(true);
    });

    // The handler has already said yes during this call, yet the close is still taken: the
    // permission comes back as a newly posted close.
    EXPECT_EQ(close(), 0);
    EXPECT_TRUE(posted.empty()) << "posted inside the close it answers";
    pump();
    EXPECT_EQ(posted, std::vector<unsigned>{message::kClose});

    // This stands for the posted close arriving. It uses up the permission without asking, so the
    // count stays at 1 and the close after it raises it to 2.
    EXPECT_EQ(close(), std::nullopt) << "the allowed close must reach the host";
    EXPECT_EQ(asked, 1);

    // Kept open after all (say, the host could not close): the next close asks again.
    EXPECT_EQ(close(), 0);
    EXPECT_EQ(asked, 2);
}

TEST_F(CloseRequest, DeniedCloseKeepsTheWindowAndAsksAgainNextTime) {
    int asked = 0;
    engine->setExitRequestHandler([&](std::function<void(bool)> decide) {
        ++asked;
        decide(false);
    });

    EXPECT_EQ(close(), 0);
    // The refusal ended the first request, so this close starts a new one and the handler is asked
    // a second time.
    EXPECT_EQ(close(), 0);
    pump();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(posted.empty());
}

TEST_F(CloseRequest, LaterDecisionIsAskedOnceAndCountsOnce) {
    std::vector<std::function<void(bool)>> pending;
    // Keeping the callback without calling it leaves the request open, as an application does
    // while it shows a dialog.
    engine->setExitRequestHandler([&](std::function<void(bool)> decide) { pending.push_back(std::move(decide)); });

    EXPECT_EQ(close(), 0);
    EXPECT_EQ(close(), 0) << "a second click while the application decides";
    ASSERT_EQ(pending.size(), 1u);

    // Only the first answer counts: the repeated yes must not post a second close, and the late no
    // must not take the permission back.
    pending[0](true);
    pending[0](true);
    pending[0](false);
    pump();
    EXPECT_EQ(posted, std::vector<unsigned>{message::kClose});
    EXPECT_EQ(close(), std::nullopt);
}

TEST_F(CloseRequest, DecisionAfterTheEngineIsGoneIsIgnored) {
    std::function<void(bool)> later;
    engine->setExitRequestHandler([&](std::function<void(bool)> decide) { later = std::move(decide); });
    EXPECT_EQ(close(), 0);

    controller.reset();
    // The stored callback outlives the engine and must not reach into it, nor post to the host.
    later(true);
    pump();
    EXPECT_TRUE(posted.empty());
}

TEST_F(CloseRequest, FailingHandlerLetsTheWindowClose) {
    // The exception must not leave the message call. Passing the close on keeps a broken handler
    // from making the window impossible to close.
    engine->setExitRequestHandler([](std::function<void(bool)>) { throw std::runtime_error("broken"); });
    EXPECT_EQ(close(), std::nullopt);
}

TEST(QtEngine, MonitorDpiIsTheLogicalDpiAtTheScreensScale) {
    EXPECT_EQ(dpiForMonitor(nullptr), 96u);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // With a logical DPI of 96 and a pixel ratio of 1.5 this gives 144; a fractional product is
    // rounded to the nearest integer.
    EXPECT_EQ(dpiForMonitor(screen),
              static_cast<unsigned>(std::lround(screen->logicalDotsPerInch() * screen->devicePixelRatio())));
}

}  // namespace
}  // namespace kds::engine
