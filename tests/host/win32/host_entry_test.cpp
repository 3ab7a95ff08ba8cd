/*
 * Drives the host's entry functions against a simulated Windows and a stub engine, then reads what
 * both recorded. Some tests go through RunHost, which sets up the console, COM, the window and the
 * engine and then runs the message loop; others call a single helper such as
 * CollectEntrypointArguments or AttachDebugConsole. Inputs are placed in fake::state() or the stub
 * before the call, since the host reads them while it runs. A RunHost call that gets as far as the
 * loop needs the close that runAndClose posts, while those with a forced start-up failure return
 * without it.
 */
#include "host_entry.h"
#include "host_fixture.h"
#include "win32_window.h"

#include <filesystem>

namespace kds::win32::testing {
namespace {

class HostEntryTest : public HostTest {
protected:
    // The host's top-level window, if one exists.
    static w32::Hwnd runnerWindow() {
        for (const auto& [handle, window] : fake::state().windows) {
            if (window.className == kWindowClassName) {
                return handle;
            }
        }
        return nullptr;
    }

    // Runs the host; when the loop first waits, the engine draws its first frame
    // and the user closes the window.
    int runAndClose() {
        // The handler runs inside RunHost, so it can see the window while it is alive. Its results
        // go into members because the window is gone once RunHost returns.
        fake::state().idleHandler = [this] {
            // The first call sets m_closed and goes on; later waits return here, so one frame is
            // drawn and one close posted. The flag is not cleared again, so a test can use
            // runAndClose only once.
            if (std::exchange(m_closed, true)) {
                return;
            }
            const w32::Hwnd window = runnerWindow();
            // A failed assertion leaves only this lambda, not the test, and no close is posted
            // then.
            ASSERT_NE(window, nullptr);
            hiddenBeforeFirstFrame = !w32::IsWindowVisible(window);
            stub::drawFrame();
            shownAfterFirstFrame = w32::IsWindowVisible(window) != 0;
            // Posted rather than sent, so the close passes through the host's own message loop
            // after this handler has returned.
            w32::PostMessageW(window, w32::wm::kClose, 0, 0);
        };
        return RunHost();
    }

    bool hiddenBeforeFirstFrame = false;
    bool shownAfterFirstFrame = false;

private:
    bool m_closed = false;
};

TEST_F(HostEntryTest, RunsUntilTheWindowIsClosedAndEndsWithZero) {
    fake::state().commandLine = u"TembraKDS.exe";
    EXPECT_EQ(runAndClose(), kExitOk);
    EXPECT_TRUE(hiddenBeforeFirstFrame);
    EXPECT_TRUE(shownAfterFirstFrame);
    EXPECT_EQ(fake::state().starvedReads, 0);
    EXPECT_GT(fake::state().translated, 0);

    const auto& window = fake::state().journal;
    // The whole journal line must match, which pins title, origin, size and style in one check. At
    // 96 dpi the logical 1280x720 at 10,10 stays unscaled.
    EXPECT_NE(std::find(window.begin(), window.end(), "CreateWindowExW Tembra KDS 1.3.2 10,10 1280x720 style 0xcf0000"),
              window.end());
    // COM: one apartment, balanced.
    EXPECT_EQ(fake::state().com.initFlags, std::vector<w32::Dword>{w32::kCoInitApartmentThreaded});
    EXPECT_EQ(fake::state().com.depth(), 0);
    // Everything released, the channel before the engine.
    EXPECT_EQ(runnerWindow(), nullptr);
    EXPECT_EQ(stub::liveControllers(), 0);
    // The outer list has one entry and that entry is empty: one engine ended, and no channel still
    // had a handler at that moment.
    EXPECT_EQ(stub::channelsHandledAtEngineEnd(), std::vector<std::vector<std::string>>{{}});
    // The window count and the class registration belong to the class, not to an object, so a
    // leftover here would carry over into later tests.
    EXPECT_EQ(Win32Window::LiveWindowCount(), 0);
    EXPECT_FALSE(Win32Window::ClassRegistered());
}

TEST_F(HostEntryTest, TheEngineGetsTheProjectAndTheWindowsClientSize) {
    runAndClose();
    const auto creates = stub::createCalls();
    ASSERT_EQ(creates.size(), 1u);
    const auto expectedData = (engine::EngineProject::executableDirectory() / "data").lexically_normal();
    EXPECT_EQ(creates[0].dataPath, expectedData);
    EXPECT_EQ(creates[0].modulePath, expectedData / "app.so");
    // The engine gets the client area, not the outer window size: the frame is taken off on both
    // sides, and the caption comes off the height as well.
    EXPECT_EQ(creates[0].width, 1280 - 2 * fake::kFrameBorder);
    EXPECT_EQ(creates[0].height, 720 - 2 * fake::kFrameBorder - fake::kCaptionHeight);
}

TEST_F(HostEntryTest, AnEngineThatDoesNotStartEndsWithOneAndNeverShowsTheWindow) {
    for (const bool viewOnly : {false, true}) {
        SCOPED_TRACE(viewOnly ? "no view" : "no engine");
        // SetUp ran once for both passes. Without these resets the second pass would also count
        // the first one's CreateWindowExW line and its open COM apartment.
        fake::reset();
        stub::reset();
        (viewOnly ? stub::setViewFails : stub::setEngineFails)(true);

        EXPECT_EQ(RunHost(), kExitWindowNotCreated);
        EXPECT_EQ(journalCount("ShowWindow"), 0);
        // ShowWindow is not the only way to make a window visible, so the delivered messages are
        // checked as well as the journal.
        for (const auto& delivered : fake::state().delivered) {
            EXPECT_NE(delivered.message, w32::wm::kShowWindow);
        }
        EXPECT_EQ(journalCount("CreateWindowExW"), 1);
        EXPECT_EQ(runnerWindow(), nullptr) << "the window object was destroyed";
        EXPECT_EQ(stub::liveControllers(), 0);
        // COM is left initialised on this path.
        EXPECT_EQ(fake::state().com.depth(), 1);
        EXPECT_FALSE(fake::state().quitCode.has_value());
    }
}

TEST_F(HostEntryTest, NoWindowAtAllAlsoEndsWithOne) {
    // With no window the engine must not even be tried, hence the empty list of create calls
    // below.
    fake::state().failNextCreateWindow = true;
    EXPECT_EQ(RunHost(), kExitWindowNotCreated);
    EXPECT_TRUE(stub::createCalls().empty());
}

// The name serves as the test's suffix, and PrintTo makes a failure show it instead of the raw
// bytes of the struct.
struct ArgumentsCase {
    const char* name;
    std::u16string commandLine;
    std::vector<std::string> expected;
    friend void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }
};

class HostArgumentsTest : public HostEntryTest, public ::testing::WithParamInterface<ArgumentsCase> {};

TEST_P(HostArgumentsTest, TheEntryPointGetsTheArgumentsAfterTheProgramNameInUtf8) {
    fake::state().commandLine = GetParam().commandLine;
    EXPECT_EQ(CollectEntrypointArguments(), GetParam().expected);
    // The split array is allocated by the system call and owned by the caller. Both counts matter:
    // none left over, and none freed wrongly.
    EXPECT_EQ(fake::state().liveAllocations, 0) << "the split array is freed";
    EXPECT_EQ(fake::state().badFrees, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostArgumentsTest,
    ::testing::Values(ArgumentsCase{"none", u"TembraKDS.exe", {}},
                      ArgumentsCase{"trailingBlanks", u"TembraKDS.exe   ", {}},
                      ArgumentsCase{"two", u"TembraKDS.exe one two", {"one", "two"}},
                      ArgumentsCase{"quotedProgramAndArgument",
                                    u"\"C:\\Program Files\\Tembra\\TembraKDS.exe\" --flag \"two words\"",
                                    {"--flag", "two words"}},
                      ArgumentsCase{"escapedQuotes", u"TembraKDS.exe a\\\"b \"c\\\\\" d\\e", {"a\"b", "c\\", "d\\e"}},
                      ArgumentsCase{"nonAscii",
                                    u"TembraKDS.exe K\u00fcche \u53a8\u623f \U0001F35C",
                                    {"K\xc3\xbc"
                                     "che",
                                     "\xe5\x8e\xa8\xe6\x88\xbf", "\xf0\x9f\x8d\x9c"}},
                      // An argument that is not valid UTF-16 is passed on as an empty text, in its place.
                      ArgumentsCase{"unpairedSurrogate",
                                    std::u16string(u"TembraKDS.exe a ") + char16_t(0xD83C) + u"x b",
                                    {"a", "", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostEntryTest, ArgumentsReachTheEngineProjectInOrder) {
    fake::state().commandLine = u"TembraKDS.exe --first second";
    runAndClose();
    ASSERT_EQ(stub::createCalls().size(), 1u);
    EXPECT_EQ(stub::createCalls()[0].arguments, (std::vector<std::string>{"--first", "second"}));
}

TEST_F(HostEntryTest, ACommandLineThatCannotBeSplitGivesNoArguments) {
    fake::state().commandLine = u"TembraKDS.exe one";
    fake::state().commandLineSplitFails = true;
    EXPECT_TRUE(CollectEntrypointArguments().empty());
}

TEST(WideToUtf8Test, ConvertsValidTextAndGivesEmptyTextForInvalidOrAbsentText) {
    // This test has no fixture, so it resets the simulator itself.
    fake::reset();
    EXPECT_EQ(WideToUtf8(nullptr), "");
    EXPECT_EQ(WideToUtf8(u""), "");
    EXPECT_EQ(WideToUtf8(u"Tembra"), "Tembra");
    EXPECT_EQ(WideToUtf8(u"\u00e9\u20ac"), "\xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(WideToUtf8(u"\U0001F35C!"), "\xf0\x9f\x8d\x9c!");
    // One bad unit empties the whole text: the valid a and b around it are dropped too. The
    // swapped pair has both halves, but a low surrogate may not come first.
    const char16_t loneHigh[] = {u'a', 0xD83C, u'b', 0};
    const char16_t loneLow[] = {0xDF5C, 0};
    const char16_t swapped[] = {0xDF5C, 0xD83C, 0};
    EXPECT_EQ(WideToUtf8(loneHigh), "");
    EXPECT_EQ(WideToUtf8(loneLow), "");
    EXPECT_EQ(WideToUtf8(swapped), "");
}

// The first two flags describe the surroundings, the last two the expected outcome.
struct ConsoleCase {
    const char* name;
    bool parentConsole;
    bool debugger;
    bool attached;
    bool allocated;
    friend void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.name; }
};

class HostConsoleTest : public HostEntryTest, public ::testing::WithParamInterface<ConsoleCase> {};

TEST_P(HostConsoleTest, StartUpAttachesToTheParentsConsoleOrMakesOneOnlyUnderADebugger) {
    const auto& param = GetParam();
    auto& console = fake::state().console;
    console.parentHasConsole = param.parentConsole;
    console.debuggerPresent = param.debugger;
    // The failure also makes RunHost return before its message loop, so no close has to be posted.
    stub::setEngineFails(true);  // the console is set up before the engine is tried
    RunHost();

    // The parent's console is tried exactly once in each case, even under a debugger.
    EXPECT_EQ(console.attachedTo, std::vector<w32::Dword>{w32::kAttachParentProcess});
    EXPECT_EQ(console.attached, param.attached);
    EXPECT_EQ(console.allocated, param.allocated);
    EXPECT_EQ(console.allocCalls, param.allocated ? 1 : 0);
    if (param.allocated) {
        EXPECT_EQ(console.reopened, (std::vector<std::string>{"stdout:CONOUT$", "stderr:CONOUT$"}));
        EXPECT_TRUE(console.duplicated.empty());
    } else {
        EXPECT_TRUE(console.reopened.empty());
    }
}

// The debugger makes a difference only when the parent has no console: with one, the host attaches
// and allocates nothing.
INSTANTIATE_TEST_SUITE_P(Table, HostConsoleTest,
                         ::testing::Values(ConsoleCase{"fromAConsole", true, false, true, false},
                                           ConsoleCase{"fromAConsoleUnderADebugger", true, true, true, false},
                                           ConsoleCase{"fromTheDesktop", false, false, false, false},
                                           ConsoleCase{"underADebugger", false, true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostEntryTest, AStreamThatCannotBeReopenedIsDuplicatedFromStandardOutput) {
    auto& console = fake::state().console;
    console.reopenOutputFails = true;
    console.reopenErrorFails = true;
    console.outputDescriptor = 5;
    AttachDebugConsole();
    EXPECT_TRUE(console.allocated);
    // Descriptor 5 is copied onto 1 and 2, the standard output and error descriptors, in that
    // order.
    EXPECT_EQ(console.duplicated, (std::vector<std::pair<int, int>>{{5, 1}, {5, 2}}));
}

TEST_F(HostEntryTest, WithoutAConsoleNothingIsReopened) {
    auto& console = fake::state().console;
    console.allocFails = true;
    AttachDebugConsole();
    // Allocation is tried once and not repeated; its failure ends the set-up before the streams
    // are touched.
    EXPECT_EQ(console.allocCalls, 1);
    EXPECT_TRUE(console.reopened.empty());
    EXPECT_TRUE(console.duplicated.empty());
}

}  // namespace
}  // namespace kds::win32::testing
