// The simulator's own rules where a slip would hide a fault of the host.

#include "w32_fake.h"

#include <gtest/gtest.h>

namespace kds::w32 {
namespace {

TEST(W32FakeTest, MonitorInfoNeedsTheStructureSizeAndGivesTheWholeMonitorAndItsWorkArea) {
    fake::reset();
    const Monitor primary = MonitorFromPoint({5, 5}, monitor_default::kToNull);
    ASSERT_EQ(primary, fake::state().primary);
    MonitorInfo info;
    // The caller must fill in the size field first, so a host that forgets it fails here as it
    // would on Windows.
    EXPECT_FALSE(GetMonitorInfoW(primary, &info)) << "size not set";
    info.size = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(primary, &info));
    EXPECT_EQ(info.monitor, (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(info.work, (Rect{0, 0, 1920, 1040}));
    // A point left of the sole monitor gives null or that monitor, depending on the flag alone.
    EXPECT_EQ(MonitorFromPoint({-500, 5}, monitor_default::kToNull), nullptr);
    EXPECT_EQ(MonitorFromPoint({-500, 5}, monitor_default::kToNearest), primary);
}

TEST(W32FakeTest, DestroyingAWindowSendsDestroyParentFirstAndNcDestroyChildFirst) {
    fake::reset();
    const Hwnd parent = fake::createForeignWindow();
    const Hwnd child = fake::createForeignWindow();
    SetParent(child, parent);
    // Creating and reparenting may have delivered messages too; clearing leaves only those of the
    // destruction.
    fake::state().delivered.clear();
    ASSERT_TRUE(DestroyWindow(parent));
    EXPECT_EQ(fake::state().delivered, (std::vector<fake::Delivered>{{parent, wm::kDestroy, 0, 0},
                                                                     {child, wm::kDestroy, 0, 0},
                                                                     {child, wm::kNcDestroy, 0, 0},
                                                                     {parent, wm::kNcDestroy, 0, 0}}));
    EXPECT_FALSE(IsWindow(child));
}

TEST(W32FakeTest, Utf8ConversionCountsTheTerminatorAndRefusesShortBuffers) {
    fake::reset();
    // A length of -1 means the text ends at its terminator, which is counted: two bytes for the
    // letter plus one.
    EXPECT_EQ(WideCharToMultiByte(kCodePageUtf8, 0, u"\u00e9", -1, nullptr, 0, nullptr, nullptr), 3);
    char buffer[2];
    // Two bytes would hold the letter but not the terminator, so the call fails with 0 rather than
    // cutting the text.
    EXPECT_EQ(WideCharToMultiByte(kCodePageUtf8, 0, u"\u00e9", -1, buffer, 2, nullptr, nullptr), 0);
    // U+FFFD takes three bytes in UTF-8, which with the terminator gives the 4 below.
    const char16_t lone[] = {0xD800, 0};
    // Without the flag an unpaired surrogate becomes U+FFFD, with it the text is refused.
    EXPECT_EQ(WideCharToMultiByte(kCodePageUtf8, 0, lone, -1, nullptr, 0, nullptr, nullptr), 4);
    EXPECT_EQ(WideCharToMultiByte(kCodePageUtf8, kWcErrInvalidChars, lone, -1, nullptr, 0, nullptr, nullptr), 0);
}

}  // namespace
}  // namespace kds::w32
