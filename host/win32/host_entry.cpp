#include "host_entry.h"

#include "engine_window.h"
#include "host_version.h"

#include "kds/engine/engine_project.h"

#include <iostream>
#include <memory>

namespace kds::win32 {

namespace {

constexpr LogicalPoint kOrigin{10, 10};
constexpr LogicalSize kSize{1280, 720};

std::u16string windowTitle() {
    std::u16string title;
    for (const char c : std::string_view(kWindowTitle)) {
        title += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    return title;
}

}  // namespace

std::string WideToUtf8(const char16_t* text) {
    if (!text) {
        return {};
    }
    const int length =
        w32::WideCharToMultiByte(w32::kCodePageUtf8, w32::kWcErrInvalidChars, text, -1, nullptr, 0, nullptr, nullptr);
    // The length counts the terminating zero.
    if (length <= 1) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(length - 1), '\0');
    // The terminator lands in the string's own closing zero.
    if (w32::WideCharToMultiByte(w32::kCodePageUtf8, w32::kWcErrInvalidChars, text, -1, utf8.data(), length, nullptr,
                                 nullptr)
        == 0) {
        return {};
    }
    return utf8;
}

std::vector<std::string> CollectEntrypointArguments() {
    int count = 0;
    char16_t** arguments = w32::CommandLineToArgvW(w32::GetCommandLineW(), &count);
    if (!arguments) {
        return {};
    }
    std::vector<std::string> utf8;
    // The first is the program's own name.
    for (int i = 1; i < count; ++i) {
        utf8.push_back(WideToUtf8(arguments[i]));
    }
    w32::LocalFree(arguments);
    return utf8;
}

void AttachDebugConsole() {
    if (!w32::AllocConsole()) {
        return;
    }
    if (!w32::ReopenStdStream(w32::StdStream::Output, u"CONOUT$")) {
        w32::DuplicateDescriptor(w32::StdStreamDescriptor(w32::StdStream::Output), 1);
    }
    if (!w32::ReopenStdStream(w32::StdStream::Error, u"CONOUT$")) {
        w32::DuplicateDescriptor(w32::StdStreamDescriptor(w32::StdStream::Output), 2);
    }
    // The C++ streams write through the C runtime's, reopened above.
    std::ios::sync_with_stdio();
}

int RunHost() {
    if (!w32::AttachConsole(w32::kAttachParentProcess) && w32::IsDebuggerPresent()) {
        AttachDebugConsole();
    }
    // Not checked: without COM only the engine's COM-based features are missing.
    w32::CoInitializeEx(nullptr, w32::kCoInitApartmentThreaded);

    engine::EngineProject project("data");
    project.setEntrypointArguments(CollectEntrypointArguments());

    auto window = std::make_unique<EngineWindow>(project);
    if (!window->CreateScaled(windowTitle(), kOrigin, kSize)) {
        window.reset();
        return kExitWindowNotCreated;
    }
    window->SetQuitWhenClosed(true);

    w32::Msg msg;
    // 0 is the quit message; -1 an error, which would otherwise repeat for ever.
    while (w32::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        w32::TranslateMessage(&msg);
        w32::DispatchMessageW(&msg);
    }

    w32::CoUninitialize();
    window.reset();
    return kExitOk;
}

}  // namespace kds::win32
