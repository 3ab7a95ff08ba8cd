#pragma once
// A fresh simulated Windows and stub engine for each test, with a foreign window
// standing in for the engine's view.

#include "w32_fake.h"

#include "kds/engine/stub_script.h"

#include <gtest/gtest.h>

#include <string>

namespace kds::win32::testing {

namespace fake = w32::fake;
namespace stub = engine::stub;

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        stub::reset();
        view = fake::createForeignWindow();
        stub::setViewWindow(reinterpret_cast<engine::NativeWindow>(view));
    }

    void TearDown() override {
        stub::reset();
        fake::reset();
    }

    // A monitor known to both the simulated system and the stub engine's DPI query.
    static w32::Monitor addMonitor(w32::Rect bounds, w32::Rect work, w32::Uint dpi) {
        const w32::Monitor monitor = fake::addMonitor(bounds, work, dpi);
        stub::setMonitorDpi(static_cast<engine::NativeMonitor>(monitor), dpi);
        return monitor;
    }

    static void setPrimaryDpi(w32::Uint dpi) {
        fake::setMonitorDpi(fake::state().primary, dpi);
        stub::setMonitorDpi(static_cast<engine::NativeMonitor>(fake::state().primary), dpi);
    }

    static int journalCount(const std::string& prefix) {
        int count = 0;
        for (const auto& line : fake::state().journal) {
            count += line.starts_with(prefix) ? 1 : 0;
        }
        return count;
    }

    w32::Hwnd view = nullptr;
};

}  // namespace kds::win32::testing
