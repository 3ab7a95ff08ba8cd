// The main of every Qt test program: Qt needs an application object before any QObject
// work, and QML tests need a GUI one. Without a display the offscreen platform and the
// software renderer are used.

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        qputenv("QT_QUICK_BACKEND", "software");
    }
    ::testing::InitGoogleTest(&argc, argv);
    // The engine reuses the application that already exists. Like the engine's own, it is
    // never deleted: the process-wide services (the offline queue and the store it writes
    // to) live on after the last test, and a storage thread that finishes a job during the
    // exit hands its completion to the application's event loop, which must still be there.
    static int appArgc = argc;
    new QGuiApplication(appArgc, argv);
    return RUN_ALL_TESTS();
}
