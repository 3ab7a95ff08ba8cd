// A stand-in application module for the launcher's end-to-end test. It checks
// what the host must have done before the entry point ran, talks to the host
// over the window channel, writes what it found to $KDS_TEST_RESULTS, shows a
// small root item and, when $KDS_TEST_CLOSE is set, closes the window through
// its own exit-request handler.

#include "kds/engine/app_entry.h"
#include "kds/engine/method_channel.h"
#include "kds/engine/plugin_services.h"
#include "kds/engine/qt_engine.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <fstream>
#include <map>
#include <memory>
#include <string>

using namespace kds::engine;

namespace {

// Shared by the entry point, the channel answers and the exit handler. Each adds its keys and then
// calls writeResults().
std::map<std::string, std::string> results;

// Writes the whole map anew each time, so whatever was learned is on disk even if the process ends
// right after. Does nothing when the variable is unset.
void writeResults() {
    const char* path = std::getenv("KDS_TEST_RESULTS");
    if (!path)
        return;
    std::ofstream out(path, std::ios::trunc);
    for (const auto& [key, value] : results)
        out << key << '=' << value << '\n';
}

std::string describe(const Value& value) {
    if (const bool* b = value.get<bool>())
        return *b ? "true" : "false";
    return "not a bool";
}

// Turns whichever of the three outcomes arrives into text under the key, saves it and then runs
// the next step. That step runs after an error too, so a failed isFullscreen is still followed by
// setFullscreen. An empty function ends the chain.
std::unique_ptr<MethodResult> recordAs(const std::string& key, std::function<void()> then) {
    auto done = [key, then](std::string text) {
        results[key] = std::move(text);
        writeResults();
        if (then)
            then();
    };
    return std::make_unique<FunctionMethodResult>(
        [done](const Value& value) { done(describe(value)); },
        [done](const std::string& code, const std::string&, const Value&) { done("error " + code); },
        [done] { done("not implemented"); });
}

void closeWhenShown(Engine* engine) {
    QQuickView* view = qt::quickView(engine);
    engine->setExitRequestHandler([](std::function<void(bool)> decide) {
        // Recorded and saved before the decision, since agreeing lets the program end.
        results["exitRequested"] = "yes";
        writeResults();
        decide(true);
    });
    // The zero timer leaves the close to the event loop, so the window is not closed from inside
    // the channel answer or the signal that led here.
    auto closeNow = [view] { QTimer::singleShot(0, view, [view] { view->close(); }); };
    if (view->isVisible())
        closeNow();
    else
        QObject::connect(view, &QWindow::visibleChanged, view, [closeNow](bool visible) {
            // The signal also fires when the window is hidden, and that must not ask for another
            // close.
            if (visible)
                closeNow();
        });
}

}  // namespace

KDS_APP_EXPORT int kdsAppMain(Engine* engine, int argc, const char* const* argv) {
    const ServiceRegistry& services = engine->services();
    results["servicesBeforeEntry"] = services.has(AudioPlayback::kServiceName)
                                             && services.has(ConnectivityMonitor::kServiceName)
                                             && services.has(DeviceIdentifier::kServiceName)
                                         ? "yes"
                                         : "no";
    std::string arguments;
    // No separator goes before the first entry: "plain" and "--kitchen=7" become
    // "plain|--kitchen=7". The host passes no program name in argv[0], or it would show up here.
    for (int i = 0; i < argc; ++i)
        arguments += (i ? "|" : "") + std::string(argv[i]);
    results["arguments"] = arguments;
    QQuickView* view = qt::quickView(engine);
    results["title"] = view->title().toStdString();
    writeResults();

    auto* component = new QQmlComponent(view->engine(), view);
    // The objectName is what the launcher's --watch option looks for.
    component->setData(
        "import QtQuick\nRectangle { color: \"#2a7f62\"; Text { objectName: \"launchTestLabel\"; text: \"kds-launch\" "
        "} }",
        QUrl());
    view->setContent(QUrl(), component, component->create());

    // Kept for the life of the process, as the module itself is.
    auto* channel = new MethodChannel(engine->messenger(), "brasslane/window");
    // The question goes first and the request waits for its answer, so isFullscreen tells how the
    // host opened the window and not what this module asked for.
    channel->invokeMethod("isFullscreen", Value(), recordAs("isFullscreen", [channel, engine] {
                              channel->invokeMethod("setFullscreen", Value(true), recordAs("setFullscreen", [engine] {
                                                        if (std::getenv("KDS_TEST_CLOSE"))
                                                            closeWhenShown(engine);
                                                    }));
                          }));
    return 0;
}
