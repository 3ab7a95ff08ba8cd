#pragma once

// The application module's start-up, strictly in order; each awaited step completes
// before the next begins. A step that fails ends the sequence there: later steps do not
// run and no root view is shown, only the reason, in plain words, for whoever looks at
// the kitchen screen.

#include "core/json/json.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace kds {

enum class StorageProblem;

struct StartupOptions {
    // The application's assets folder (holding ".env" and "assets/").
    QString assetsPath;
    // The folder the device's data lives in. When given, start-up first makes it (and its
    // missing parents) readable by the account alone and takes it for this display alone,
    // until the process ends; it stops there, touching nothing, while another display
    // holds it. Empty: no lock (tests whose storage lives elsewhere).
    QString dataFolder;
    // Once the data folder is this display's: starts the log file inside it. A display
    // that finds the folder taken writes nothing there, not even to the log of the one
    // that runs.
    std::function<void()> onDataFolderTaken;
    // Runs the root view; called once, as the last step.
    std::function<void()> runRootView;
    // The document the JSON reader's check points the tape reader at (see checkJsonTapeLayout):
    // none for the one simdjson made. A test stands in for a library that keeps its documents
    // otherwise.
    JsonTapeDocument jsonTapeDocument = nullptr;
};

struct StartupOutcome {
    bool completed = false;
    // The step that failed and why; empty when completed.
    QString failedStep;
    QString message;
};

// The storage services use their shared instances, so tests point those at temporary
// folders first.
QCoro::Task<StartupOutcome> runStartup(StartupOptions options);

// What start-up shows when the lock file of the data folder cannot be written for this
// reason (as storageProblemAt finds it on the folder): the plain words of a read-only or full
// disk, then the lock's own line.
[[nodiscard]] QString describeDataFolderLockFailure(const QString& folder, StorageProblem problem);

// Lets the data folder taken by runStartup go again. The display holds it until it ends;
// tests, which start many times in one process, let it go between starts.
void releaseDataFolder();

}  // namespace kds
