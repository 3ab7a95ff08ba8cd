// The simulated back end of kds::w32 for the host's Linux tests (see w32_fake.h).
// It behaves like Windows where the host depends on it and records what the host
// did; it never touches the real console, registry or display.

#include "w32_fake.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace kds::w32 {

namespace {

// Built on first use. reset() assigns into this same object, so a reference to the State stays
// good across tests, while pointers into its containers do not.
fake::State& s() {
    static fake::State state;
    return state;
}

// One counter serves windows, monitors and hooks. It starts at 0x10000 and makeHandle adds before
// it reads, so the first handle is 0x10010 and none is null. reset() does not rewind it, so a
// handle kept from an earlier test cannot name a new object. Rising values also make the
// handle-keyed maps iterate in creation order.
std::uintptr_t& nextHandle() {
    static std::uintptr_t next = 0x10000;
    return next;
}

template <typename Handle>
Handle makeHandle() {
    nextHandle() += 0x10;
    return reinterpret_cast<Handle>(nextHandle());
}

// Fixed values that are compared but not dereferenced. Instance and Module are the same type, so
// this one is also what GetModuleHandleW gives for a null name.
const Instance kProgramInstance = reinterpret_cast<Instance>(std::uintptr_t{0x400000});
const Cursor kArrowCursor = reinterpret_cast<Cursor>(std::uintptr_t{0x7F00});
const Icon kAppIcon = reinterpret_cast<Icon>(std::uintptr_t{0x6500});

// No interval is kept, because GetMessageW lets live timers fire in turn instead of measuring
// time.
struct Timer {
    std::uintptr_t id = 0;
    TimerProc proc = nullptr;
};
std::vector<Timer>& timers() {
    static std::vector<Timer> list;
    return list;
}
std::uintptr_t& nextTimerId() {
    static std::uintptr_t next = 1;
    return next;
}

// An installed window-procedure hook; deliver() calls them in the order they were installed.
struct HookEntry {
    Hook handle = nullptr;
    HookProc proc = nullptr;
};
std::vector<HookEntry>& hooks() {
    static std::vector<HookEntry> list;
    return list;
}

// Memory handed out by CommandLineToArgvW until LocalFree.
std::map<void*, std::unique_ptr<std::vector<std::uint8_t>>>& allocations() {
    // Keyed by the address the program received, so that LocalFree can tell a live block from a
    // foreign or already freed pointer.
    static std::map<void*, std::unique_ptr<std::vector<std::uint8_t>>> blocks;
    return blocks;
}

// Folds ASCII letters only; other letters must match exactly in class, module and registry names.
char16_t lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool sameText(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

std::u16string lowered(std::u16string text) {
    std::transform(text.begin(), text.end(), text.begin(), lower);
    return text;
}

std::u16string text(const char16_t* value) {
    return value ? std::u16string(value) : std::u16string();
}

// The pointer stays valid while other windows come and go, since map nodes do not move, but dies
// with its own window. Any delivered message may destroy a window, so code that goes on after one
// must look the handle up again.
fake::Window* find(Hwnd handle) {
    auto it = s().windows.find(handle);
    return it == s().windows.end() ? nullptr : &it->second;
}

void journal(std::string line) {
    s().journal.push_back(std::move(line));
}

std::string hex(std::uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Runs at least once, so that 0 gives "0x0". Digits come lowest first and are put in front:
    // 0x34 yields 4, then 3 before it.
    do {
        out.insert(out.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value);
    return "0x" + out;
}

std::string rectText(Long x, Long y, Long width, Long height) {
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height);
}

// The client area's insets for a window's styles (see w32_fake.h).
Rect insets(Dword style) {
    Rect frame;
    if (style & ws::kThickFrame) {
        frame = {fake::kFrameBorder, fake::kFrameBorder, fake::kFrameBorder, fake::kFrameBorder};
    }
    // The caption style is two bits, 0x00C00000, and both must be set; one alone adds no caption.
    // With kOverlappedWindow the insets become 8 left, 31 top, 8 right and 8 bottom.
    if ((style & ws::kCaption) == ws::kCaption) {
        frame.top += fake::kCaptionHeight;
    }
    return frame;
}

// Worked out from the current style on every call, so a style change alters the client area at
// once. A 640x480 overlapped window has a client area of 624x441; a window smaller than its frame
// gets 0 instead of a negative size.
Rect clientOf(const fake::Window& window) {
    const Rect frame = insets(window.style);
    return {0, 0, std::max<Long>(0, window.rect.width() - frame.left - frame.right),
            std::max<Long>(0, window.rect.height() - frame.top - frame.bottom)};
}

// Packs the size as WM_SIZE carries it, width in the low 16 bits and height in the high 16:
// 624x441 becomes 0x01B90270.
LParam sizeParam(const Rect& client) {
    return static_cast<LParam>((static_cast<std::uint32_t>(client.height()) & 0xFFFF) << 16
                               | (static_cast<std::uint32_t>(client.width()) & 0xFFFF));
}

// Procedure of the windows made by createForeignWindow. Their messages still pass through
// deliver(), so they are recorded and seen by hooks like the others.
LResult KDS_W32_CALL foreignProc(Hwnd window, Uint message, WParam wparam, LParam lparam) {
    return DefWindowProcW(window, message, wparam, lparam);
}

// Reached through the pointer that reset() puts into user32's exports. It only counts the call;
// the frame model does not change.
Bool KDS_W32_CALL fakeEnableNonClientDpiScaling(Hwnd window) {
    if (auto* w = find(window)) {
        ++w->nonClientDpiScaling;
        return 1;
    }
    return 0;
}

// Hands a message to a window's procedure, as sending and dispatching do.
LResult deliver(Hwnd handle, Uint message, WParam wparam, LParam lparam) {
    auto* window = find(handle);
    // A message to an unknown or destroyed window is dropped without a record, and the sender sees
    // 0.
    if (!window || !window->proc) {
        return 0;
    }
    // Recorded before the procedure runs, so messages it sends in turn follow this one in the
    // list. An lparam that was a pointer, as with kNcCreate, is kept as a bare value and must not
    // be followed once the call is over.
    s().delivered.push_back({handle, message, wparam, lparam});
    // Copied: a hook may unhook itself.
    const auto installed = hooks();
    // Hooks run before the window procedure and get the message through the structure behind
    // lparam. Their results are ignored.
    for (const auto& hook : installed) {
        CallWndProcInfo info{lparam, wparam, message, handle};
        hook.proc(0, 0, reinterpret_cast<LParam>(&info));
    }
    const WndProc proc = window->proc;  // the window may go while it runs
    return proc(handle, message, wparam, lparam);
}

// Sends kSize only when the outer width or height differs from before; a pure move sends nothing.
// The kind comes from the style, so callers must set or clear kMaximize before calling this.
void resized(Hwnd handle, const Rect& before) {
    auto* window = find(handle);
    if (!window) {
        return;
    }
    if (window->rect.width() != before.width() || window->rect.height() != before.height()) {
        const WParam kind = (window->style & ws::kMaximize) ? size_kind::kMaximized : size_kind::kRestored;
        deliver(handle, wm::kSize, kind, sizeParam(clientOf(*window)));
    }
}

::kds::w32::Monitor monitorNearest(const Rect& area) {
    ::kds::w32::Monitor best = nullptr;
    // Starts below zero so that the first monitor is accepted even without overlap. The strict
    // comparison keeps the earlier monitor on a tie. A window from x 1800 to 2200 across an edge
    // at 1920 has 120 columns on the left and 280 on the right, so the right one wins.
    long long bestOverlap = -1;
    for (const auto& [handle, monitor] : s().monitors) {
        const long long w = std::min(area.right, monitor.bounds.right) - std::max(area.left, monitor.bounds.left);
        const long long h = std::min(area.bottom, monitor.bounds.bottom) - std::max(area.top, monitor.bounds.top);
        const long long overlap = (w > 0 && h > 0) ? w * h : 0;
        if (overlap > bestOverlap) {
            best = handle;
            bestOverlap = overlap;
        }
    }
    if (bestOverlap > 0) {
        return best;
    }
    // No overlap: the closest by the distance between the centres.
    long long bestDistance = std::numeric_limits<long long>::max();
    // Widened before adding, so that large coordinates cannot overflow. The squared distance is
    // enough for comparing, so no root is taken. With no monitors at all the result is null.
    const long long cx = (static_cast<long long>(area.left) + area.right) / 2;
    const long long cy = (static_cast<long long>(area.top) + area.bottom) / 2;
    for (const auto& [handle, monitor] : s().monitors) {
        const long long mx = (static_cast<long long>(monitor.bounds.left) + monitor.bounds.right) / 2;
        const long long my = (static_cast<long long>(monitor.bounds.top) + monitor.bounds.bottom) / 2;
        const long long distance = (mx - cx) * (mx - cx) + (my - cy) * (my - cy);
        if (distance < bestDistance) {
            best = handle;
            bestDistance = distance;
        }
    }
    return best;
}

::kds::w32::Monitor monitorByFlags(const Rect& area, bool inside, Dword flags) {
    // When the caller has already found an overlap the flags do not matter; they only choose the
    // answer for an area outside all monitors.
    if (inside) {
        return monitorNearest(area);
    }
    switch (flags) {
    case monitor_default::kToNearest:
        return monitorNearest(area);
    case monitor_default::kToPrimary:
        return s().primary;
    default:
        return nullptr;
    }
}

void maximise(Hwnd handle) {
    auto* window = find(handle);
    // A window that is already maximised is left alone; otherwise the work area would overwrite
    // normalRect and restore() could not bring the old place back.
    if (!window || (window->style & ws::kMaximize)) {
        return;
    }
    const Rect before = window->rect;
    window->normalRect = window->rect;
    const auto monitor = monitorNearest(window->rect);
    window->style |= ws::kMaximize;
    window->rect = s().monitors[monitor].work;
    journal("maximise");
    resized(handle, before);
}

void restore(Hwnd handle) {
    auto* window = find(handle);
    // Does nothing unless maximised, which lets ShowWindow call it for every kShowNormal.
    if (!window || !(window->style & ws::kMaximize)) {
        return;
    }
    const Rect before = window->rect;
    window->style &= ~ws::kMaximize;
    // normalRect was saved by maximise(), so a MoveWindow made while the window was maximised is
    // lost here.
    window->rect = window->normalRect;
    journal("restore");
    resized(handle, before);
}

void setFocusTo(Hwnd handle) {
    const Hwnd old = s().focus;
    // Focusing the focused window again sends nothing, so repeated activation causes no extra
    // focus messages.
    if (old == handle) {
        return;
    }
    // Stored before the messages go out, so GetFocus called from a kKillFocus handler already
    // gives the new window. Each message carries the other window's handle in wparam.
    s().focus = handle;
    if (old && find(old)) {
        deliver(old, wm::kKillFocus, reinterpret_cast<WParam>(handle), 0);
    }
    if (handle) {
        deliver(handle, wm::kSetFocus, reinterpret_cast<WParam>(old), 0);
    }
}

// Windows' rules for splitting a command line: the program name ends at the first
// blank or, when quoted, at the next quote; the other arguments are split at blanks
// outside quotes, with 2n backslashes before a quote giving n and toggling the
// quoting, 2n+1 giving n and a literal quote, and other backslashes kept.
std::vector<std::u16string> splitCommandLine(const std::u16string& line) {
    std::vector<std::u16string> out;
    std::size_t i = 0;
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    // Backslashes are ordinary characters in the program name, even before a quote, so a quoted
    // program path ends at the very next quote.
    std::u16string program;
    if (i < line.size() && line[i] == u'"') {
        ++i;
        while (i < line.size() && line[i] != u'"') {
            program += line[i++];
        }
        if (i < line.size()) {
            ++i;
        }
    } else {
        while (i < line.size() && !blank(line[i])) {
            program += line[i++];
        }
    }
    // Pushed even when empty, so the result has at least one entry, also for an empty line.
    out.push_back(program);
    for (;;) {
        while (i < line.size() && blank(line[i])) {
            ++i;
        }
        if (i >= line.size()) {
            break;
        }
        std::u16string argument;
        bool quoted = false;
        while (i < line.size() && (quoted || !blank(line[i]))) {
            if (line[i] == u'\\') {
                std::size_t slashes = 0;
                while (i < line.size() && line[i] == u'\\') {
                    ++slashes;
                    ++i;
                }
                if (i < line.size() && line[i] == u'"') {
                    // With an even count the quote is left in place and the next pass toggles the
                    // quoting; with an odd count it is consumed as text. Two backslashes and a
                    // quote give one backslash and a toggle; three give one backslash and a
                    // literal quote.
                    argument.append(slashes / 2, u'\\');
                    if (slashes % 2 == 1) {
                        argument += u'"';
                        ++i;
                    }
                } else {
                    argument.append(slashes, u'\\');
                }
            } else if (line[i] == u'"') {
                // Inside quotes a doubled quote stands for one literal quote and the quoting goes
                // on: "a""b" gives a"b as a single argument.
                if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                    argument += u'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += line[i++];
            }
        }
        // An argument written as "" enters the loop, toggles twice and arrives here empty, so it
        // is kept as an empty argument.
        out.push_back(argument);
    }
    return out;
}

}  // namespace

// ---- kernel32 ----

Bool AttachConsole(Dword processId) {
    auto& console = s().console;
    // Counted and recorded before the outcome is decided, so tests see failed attempts too.
    ++console.attachCalls;
    console.attachedTo.push_back(processId);
    // A process has at most one console, so this fails once one is attached or allocated, as
    // AllocConsole does.
    if (processId != kAttachParentProcess || !console.parentHasConsole || console.attached || console.allocated) {
        return 0;
    }
    console.attached = true;
    return 1;
}

Bool AllocConsole() {
    auto& console = s().console;
    ++console.allocCalls;
    if (console.allocFails || console.attached || console.allocated) {
        return 0;
    }
    console.allocated = true;
    return 1;
}

Bool IsDebuggerPresent() {
    return s().console.debuggerPresent ? 1 : 0;
}

Module GetModuleHandleW(const char16_t* moduleName) {
    if (!moduleName) {
        return kProgramInstance;
    }
    // A module is found by name only while it is loaded. Its handle is the address of its entry in
    // the vector, so the list must not be changed while a handle is in use.
    for (auto& module : s().modules) {
        if (module.references > 0 && sameText(module.name, moduleName)) {
            return reinterpret_cast<Module>(&module);
        }
    }
    return nullptr;
}

Module LoadLibraryW(const char16_t* fileName) {
    if (!fileName) {
        return nullptr;
    }
    // Logged before the search, so an attempt to load a module that is not there shows up as well.
    journal("LoadLibraryW " + fake::narrow(fileName));
    for (auto& module : s().modules) {
        // The whole name is compared: USER32.DLL finds User32.dll, but user32 without the
        // extension does not.
        if (sameText(module.name, fileName)) {
            ++module.references;
            return reinterpret_cast<Module>(&module);
        }
    }
    return nullptr;
}

Proc GetProcAddress(Module module, const char* procName) {
    // The handle is matched by address, so the program's own instance has no exports here. Export
    // names, unlike module names, are case-sensitive.
    for (auto& candidate : s().modules) {
        if (reinterpret_cast<Module>(&candidate) == module) {
            auto it = candidate.exports.find(procName ? procName : "");
            return it == candidate.exports.end() ? nullptr : it->second;
        }
    }
    return nullptr;
}

Bool FreeLibrary(Module module) {
    for (auto& candidate : s().modules) {
        // The count cannot drop below zero: a free without a matching load returns 0 and leaves no
        // journal line.
        if (reinterpret_cast<Module>(&candidate) == module && candidate.references > 0) {
            --candidate.references;
            journal("FreeLibrary " + fake::narrow(candidate.name));
            return 1;
        }
    }
    return 0;
}

const char16_t* GetCommandLineW() {
    // Points into the state's own string, so it holds only until commandLine is changed or reset()
    // runs.
    return s().commandLine.c_str();
}

void* LocalFree(void* memory) {
    if (!memory) {
        return nullptr;
    }
    auto it = allocations().find(memory);
    // A foreign pointer, or one freed before, is counted in badFrees and handed back, which is how
    // LocalFree reports failure. Null, handled above, counts as neither.
    if (it == allocations().end()) {
        ++s().badFrees;
        return memory;
    }
    allocations().erase(it);
    --s().liveAllocations;
    return nullptr;
}

Dword GetCurrentThreadId() {
    return 1;
}

int WideCharToMultiByte(Uint codePage, Dword flags, const char16_t* wide, int cchWide, char* multiByte, int cbMultiByte,
                        const char* defaultChar, Bool* usedDefaultChar) {
    // Only UTF-8 is simulated; for it Windows takes no default character.
    if (codePage != kCodePageUtf8 || !wide || cchWide == 0 || cchWide < -1 || cbMultiByte < 0 || defaultChar
        || usedDefaultChar || (flags & ~kWcErrInvalidChars) != 0) {
        return 0;
    }
    // With -1 the terminating zero is part of the input and of the result: u"ab" gives 3 bytes.
    // With an explicit length, zeros inside the text are converted like other characters.
    const std::size_t length =
        cchWide == -1 ? std::char_traits<char16_t>::length(wide) + 1 : static_cast<std::size_t>(cchWide);
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        std::uint32_t code = wide[i];
        // Joins a surrogate pair and skips its second half. D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600, which is written below as F0 9F 98 80.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (wide[i + 1] - 0xDC00u);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // A surrogate without its partner fails the whole call in strict mode; otherwise it
            // becomes the replacement character, EF BF BD in UTF-8.
            if (flags & kWcErrInvalidChars) {
                return 0;
            }
            code = 0xFFFD;
        }
        // The code point's size picks one to four bytes; after the lead byte each one carries six
        // bits. U+00E9 gives C3 A9.
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    if (out.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return 0;
    }
    const int needed = static_cast<int>(out.size());
    // A zero buffer size asks only for the length, so callers measure first and convert in a
    // second call.
    if (cbMultiByte == 0) {
        return needed;
    }
    // Nothing is written on failure; the buffer does not receive a partial text.
    if (!multiByte || needed > cbMultiByte) {
        return 0;  // the buffer is too small
    }
    std::memcpy(multiByte, out.data(), out.size());
    return needed;
}

bool ReopenStdStream(StdStream stream, const char16_t* device) {
    auto& console = s().console;
    const bool output = stream == StdStream::Output;
    // Recorded whatever the outcome, in the form "stdout:CONOUT$".
    console.reopened.push_back(std::string(output ? "stdout:" : "stderr:") + fake::narrow(text(device)));
    const bool fails = output ? console.reopenOutputFails : console.reopenErrorFails;
    // Even when not scripted to fail, a stream can be reopened only after a console was attached
    // or allocated, so the order of the host's calls matters.
    return !fails && (console.attached || console.allocated);
}

int StdStreamDescriptor(StdStream stream) {
    return stream == StdStream::Output ? s().console.outputDescriptor : s().console.errorDescriptor;
}

int DuplicateDescriptor(int from, int to) {
    s().console.duplicated.emplace_back(from, to);
    // A negative descriptor on either side fails, such as the -1 of a stream that has none. The
    // pair is recorded either way.
    return from >= 0 && to >= 0 ? 0 : -1;
}

// ---- shell32 ----

char16_t** CommandLineToArgvW(const char16_t* commandLine, int* argc) {
    if (!commandLine || !argc || s().commandLineSplitFails) {
        return nullptr;
    }
    const auto arguments = splitCommandLine(commandLine);
    // One block, as Windows hands it out: the pointer array, then the texts.
    std::size_t bytes = (arguments.size() + 1) * sizeof(char16_t*);
    for (const auto& argument : arguments) {
        // The extra character is the terminating zero. With 8-byte pointers, the arguments a and
        // bc need 3 * 8 + 4 + 6 = 34 bytes.
        bytes += (argument.size() + 1) * sizeof(char16_t);
    }
    auto block = std::make_unique<std::vector<std::uint8_t>>(bytes);
    auto** pointers = reinterpret_cast<char16_t**>(block->data());
    // The texts start after the pointer array and its closing null. The pointers come first
    // because they need the stricter alignment.
    auto* texts = reinterpret_cast<char16_t*>(block->data() + (arguments.size() + 1) * sizeof(char16_t*));
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        pointers[i] = texts;
        std::copy(arguments[i].begin(), arguments[i].end(), texts);
        texts[arguments[i].size()] = u'\0';
        texts += arguments[i].size() + 1;
    }
    // The closing null entry is not counted in argc.
    pointers[arguments.size()] = nullptr;
    *argc = static_cast<int>(arguments.size());
    // Taken before the move below, since the order in which emplace's arguments are evaluated must
    // not matter. Moving the unique_ptr leaves the vector's bytes where they are, so the address
    // stays right.
    void* key = block->data();
    allocations().emplace(key, std::move(block));
    ++s().liveAllocations;
    return pointers;
}

// ---- ole32 ----

HResult CoInitializeEx(void*, Dword coInit) {
    auto& com = s().com;
    ++com.initCalls;
    com.initFlags.push_back(coInit);
    // The counter was raised just above, so depth 1 means the first open initialisation. A
    // repeated one also succeeds and needs its own CoUninitialize to bring the depth back to zero.
    return com.depth() == 1 ? kSOk : 1;  // S_FALSE when already initialised
}

void CoUninitialize() {
    ++s().com.uninitCalls;
}

// ---- advapi32 ----

LStatus RegGetValueW(RegistryRoot, const char16_t* subKey, const char16_t* value, Dword flags, Dword* type, void* data,
                     Dword* dataSize) {
    ++s().registryReads;
    // Key and value names are lowered here and when stored, which makes the lookup independent of
    // ASCII letter case.
    const std::u16string key = lowered(text(subKey));
    const std::u16string name = lowered(text(value));
    const bool wantsDword = (flags & kRrfRtRegDword) != 0;
    if (auto it = s().registryDwords.find(key); it != s().registryDwords.end()) {
        if (auto entry = it->second.find(name); entry != it->second.end()) {
            // A value that exists but was not asked for by its type is told apart from a missing
            // one.
            if (!wantsDword) {
                return kErrorUnsupportedType;
            }
            if (type) {
                *type = 4;  // REG_DWORD
            }
            // Without a size the call can only test for existence; giving a data buffer as well is
            // an error, because its length is unknown.
            if (!dataSize) {
                return data ? 87 : kErrorSuccess;  // ERROR_INVALID_PARAMETER
            }
            // A buffer that is too small is left untouched and the needed size, 4, is reported.
            // With no buffer the call succeeds and reports the size alone.
            if (data && *dataSize < sizeof(Dword)) {
                *dataSize = sizeof(Dword);
                return kErrorMoreData;
            }
            *dataSize = sizeof(Dword);
            if (data) {
                std::memcpy(data, &entry->second, sizeof(Dword));
            }
            return kErrorSuccess;
        }
    }
    // Strings exist here only to produce the wrong-type answer; their text is not returned by this
    // call.
    if (auto it = s().registryStrings.find(key); it != s().registryStrings.end() && it->second.contains(name)) {
        return kErrorUnsupportedType;
    }
    return kErrorFileNotFound;
}

// ---- dwmapi ----

HResult DwmSetWindowAttribute(Hwnd window, Dword attribute, const void* value, Dword size) {
    auto* w = find(window);
    if (!w || !value) {
        return kEInvalidArg;
    }
    // Only the dark title bar attribute is known, and the value must be exactly as large as a
    // Bool.
    if (attribute != kDwmwaUseImmersiveDarkMode || size != sizeof(Bool)) {
        return kEInvalidArg;
    }
    Bool dark = 0;
    std::memcpy(&dark, value, sizeof(dark));
    // Each accepted call is added, repeated values too, so a test can tell one update from
    // several.
    w->darkTitleBar.push_back(dark != 0);
    journal(std::string("DwmSetWindowAttribute dark=") + (dark ? "1" : "0"));
    return kSOk;
}

// ---- shcore ----

HResult GetDpiForMonitor(::kds::w32::Monitor monitor, int, Uint* dpiX, Uint* dpiY) {
    // Both axes get the same DPI, and either output pointer may be null.
    auto it = s().monitors.find(monitor);
    if (it == s().monitors.end()) {
        return kEInvalidArg;
    }
    if (dpiX) {
        *dpiX = it->second.dpi;
    }
    if (dpiY) {
        *dpiY = it->second.dpi;
    }
    return kSOk;
}

// ---- user32: classes and windows ----

Atom RegisterClassW(const WndClass* windowClass) {
    // Counts attempts, so refused registrations are included.
    ++s().registerClassCalls;
    if (!windowClass || !windowClass->className || !windowClass->windowProc) {
        return 0;
    }
    const std::u16string key = lowered(windowClass->className);
    if (s().classes.contains(key)) {
        return 0;  // ERROR_CLASS_ALREADY_EXISTS
    }
    fake::Class& entry = s().classes[key];
    entry.name = windowClass->className;
    entry.menuName = text(windowClass->menuName);
    // Copies the caller's pointers too, so the two texts must be redirected afterwards. They then
    // point at this entry's own strings, which stay put because map nodes do not move, and the
    // caller's buffers may go.
    entry.description = *windowClass;
    entry.description.className = entry.name.c_str();
    entry.description.menuName = windowClass->menuName ? entry.menuName.c_str() : nullptr;
    journal("RegisterClassW " + fake::narrow(entry.name));
    // The first class gets 0xC001, so a success cannot be mistaken for the 0 of a failure.
    return static_cast<Atom>(0xC000 + s().classes.size());
}

Bool UnregisterClassW(const char16_t* className, Instance instance) {
    ++s().unregisterClassCalls;
    const std::u16string key = lowered(text(className));
    auto it = s().classes.find(key);
    // A class is found by its name together with the instance that registered it.
    if (it == s().classes.end() || it->second.description.instance != instance) {
        return 0;
    }
    // A class in use is kept; its windows must be destroyed before it can be unregistered.
    for (const auto& [handle, window] : s().windows) {
        if (sameText(window.className, it->second.name)) {
            return 0;  // windows of the class still exist
        }
    }
    journal("UnregisterClassW " + fake::narrow(it->second.name));
    s().classes.erase(it);
    return 1;
}

Cursor LoadCursorW(Instance instance, std::uintptr_t cursorName) {
    // The arrow is a system cursor, so it is found only with a null instance; the icon below needs
    // the program's own instance.
    return !instance && cursorName == kIdcArrow ? kArrowCursor : nullptr;
}

Icon LoadIconW(Instance instance, std::uintptr_t iconName) {
    return instance == kProgramInstance && iconName == kAppIconResource && s().programHasAppIcon ? kAppIcon : nullptr;
}

Hwnd CreateWindowExW(Dword exStyle, const char16_t* className, const char16_t* windowName, Dword style, int x, int y,
                     int width, int height, Hwnd parent, Menu menu, Instance instance, void* param) {
    // Reading the flag clears it, so exactly one creation fails, before anything is logged or
    // sent.
    if (std::exchange(s().failNextCreateWindow, false)) {
        return nullptr;
    }
    auto classIt = s().classes.find(lowered(text(className)));
    // An unregistered class or a parent that no longer exists fails before a handle is made.
    if (classIt == s().classes.end() || (parent && !find(parent))) {
        return nullptr;
    }
    const Hwnd handle = makeHandle<Hwnd>();
    fake::Window& window = s().windows[handle];
    window.className = classIt->second.name;
    window.title = text(windowName);
    // Visibility is kept in the separate flag, not in the style. The window stays hidden during
    // kNcCreate and kCreate, and ShowWindow at the end turns it on.
    window.style = style & ~ws::kVisible;
    window.exStyle = exStyle;
    window.rect = {x, y, x + width, y + height};
    window.normalRect = window.rect;
    window.parent = parent;
    window.proc = classIt->second.description.windowProc;
    window.instance = instance;
    journal("CreateWindowExW " + fake::narrow(window.title) + " " + rectText(x, y, width, height) + " style "
            + hex(style));

    // Lives on this stack frame, so a procedure may read it only while it handles kNcCreate or
    // kCreate. createParams is how the caller's param reaches the procedure.
    CreateStruct create;
    create.createParams = param;
    create.instance = instance;
    create.menu = menu;
    create.parent = parent;
    create.height = height;
    create.width = width;
    create.y = y;
    create.x = x;
    create.style = static_cast<Long>(style);
    create.name = windowName;
    create.className = className;
    create.exStyle = exStyle;
    // Answering 0 to kNcCreate refuses the window: it gets kNcDestroy but no kDestroy. A procedure
    // must therefore pass this message on to DefWindowProcW or return nonzero itself.
    if (!deliver(handle, wm::kNcCreate, 0, reinterpret_cast<LParam>(&create))) {
        deliver(handle, wm::kNcDestroy, 0, 0);
        s().windows.erase(handle);
        return nullptr;
    }
    // A -1 from kCreate takes the full way out, so the window receives both kDestroy and
    // kNcDestroy.
    if (deliver(handle, wm::kCreate, 0, reinterpret_cast<LParam>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    // Shown last, so kShowWindow and the activation messages come after kCreate. Creation itself
    // sends no kSize.
    if (style & ws::kVisible) {
        ShowWindow(handle, sw::kShowNormal);
    }
    return handle;
}

Bool DestroyWindow(Hwnd handle) {
    if (!find(handle)) {
        return 0;
    }
    journal("DestroyWindow " + fake::narrow(find(handle)->title));
    // WM_DESTROY goes to the window before its children, WM_NCDESTROY after them.
    std::vector<Hwnd> order;
    // Walks the tree breadth first, before any message is sent. For A with children B and C, and D
    // under B, the order is A B C D; read backwards for kNcDestroy it is D C B A, children before
    // parents.
    std::vector<Hwnd> pending{handle};
    while (!pending.empty()) {
        const Hwnd current = pending.front();
        pending.erase(pending.begin());
        order.push_back(current);
        for (const auto& [child, window] : s().windows) {
            if (window.parent == current) {
                pending.push_back(child);
            }
        }
    }
    for (const Hwnd window : order) {
        deliver(window, wm::kDestroy, 0, 0);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        // The window is still registered here, so its user data can be read while kNcDestroy is
        // handled; it is erased right after. Focus and activation are dropped without kKillFocus
        // or kActivate.
        deliver(*it, wm::kNcDestroy, 0, 0);
        if (s().focus == *it) {
            s().focus = nullptr;
        }
        if (s().active == *it) {
            s().active = nullptr;
        }
        s().windows.erase(*it);
    }
    return 1;
}

LResult DefWindowProcW(Hwnd window, Uint message, WParam wparam, LParam) {
    switch (message) {
    case wm::kNcCreate:
        // Nonzero lets CreateWindowExW go on.
        return 1;
    case wm::kClose:
        DestroyWindow(window);
        return 0;
    case wm::kActivate:
        // The default keeps the keyboard focus on the activated window itself.
        if ((wparam & 0xFFFF) != wa::kInactive) {
            setFocusTo(window);
        }
        return 0;
    case wm::kSysCommand:
        // Windows uses the low four bits of the command internally, so they are masked off before
        // comparing: 0xF032 counts as 0xF030.
        switch (wparam & 0xFFF0) {
        case sc::kMaximize:
            maximise(window);
            break;
        case sc::kRestore:
            restore(window);
            break;
        case sc::kClose:
            // Sent as a message instead of destroying directly, so that the window's own procedure
            // can handle or refuse the close.
            SendMessageW(window, wm::kClose, 0, 0);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

Bool IsWindow(Hwnd window) {
    return find(window) ? 1 : 0;
}

Bool IsWindowVisible(Hwnd handle) {
    // Every window up the parent chain must be visible; one hidden ancestor hides all below it.
    for (auto* window = find(handle); window; window = find(window->parent)) {
        if (!window->visible) {
            return 0;
        }
        if (!window->parent) {
            return 1;
        }
    }
    return 0;
}

Bool IsZoomed(Hwnd window) {
    auto* w = find(window);
    return w && (w->style & ws::kMaximize) ? 1 : 0;
}

Hwnd GetParent(Hwnd window) {
    // Only a child has a parent; a top-level window's answer would be its owner,
    // which this simulation has none of.
    auto* w = find(window);
    // The style decides, not the stored parent. SetParent leaves styles alone, so a window without
    // kChild answers null here even after it was given a parent.
    return w && (w->style & ws::kChild) ? w->parent : nullptr;
}

Hwnd SetParent(Hwnd child, Hwnd newParent) {
    auto* w = find(child);
    if (!w || (newParent && !find(newParent))) {
        return nullptr;
    }
    journal("SetParent");
    // Null can mean failure or that there was no parent before. The rectangle's numbers are kept,
    // but from now on they are read in the new parent's client coordinates.
    return std::exchange(w->parent, newParent);
}

Hwnd SetFocus(Hwnd window) {
    // A null window is allowed and takes the focus away from whoever has it.
    if (window && !find(window)) {
        return nullptr;
    }
    const Hwnd old = s().focus;
    setFocusTo(window);
    return old;
}

Hwnd GetFocus() {
    return s().focus;
}

Bool ShowWindow(Hwnd handle, int command) {
    auto* window = find(handle);
    if (!window) {
        return 0;
    }
    // The result tells whether the window was visible before, not whether the call succeeded.
    const bool wasVisible = window->visible;
    journal("ShowWindow " + std::to_string(command));
    if (command == sw::kHide) {
        if (wasVisible) {
            // Changed before the message, so IsWindowVisible already gives the new answer inside
            // the handler. Hiding a hidden window sends nothing.
            window->visible = false;
            deliver(handle, wm::kShowWindow, 0, 0);
        }
        return wasVisible ? 1 : 0;
    }
    if (!wasVisible) {
        window->visible = true;
        deliver(handle, wm::kShowWindow, 1, 0);
    }
    if (command == sw::kMaximize) {
        maximise(handle);
    } else if (command == sw::kShowNormal) {
        restore(handle);
    }
    // Showing a top-level window activates it.
    if (find(handle) && !find(handle)->parent && s().active != handle) {
        // The active window changes first, then the old one is told and after it the new one. When
        // the new window leaves kActivate to DefWindowProcW, it also takes the focus.
        const Hwnd previous = std::exchange(s().active, handle);
        if (previous && find(previous)) {
            deliver(previous, wm::kActivate, wa::kInactive, reinterpret_cast<LParam>(handle));
        }
        deliver(handle, wm::kActivate, wa::kActive, reinterpret_cast<LParam>(previous));
    }
    return wasVisible ? 1 : 0;
}

Bool MoveWindow(Hwnd handle, int x, int y, int width, int height, Bool repaint) {
    auto* window = find(handle);
    if (!window) {
        return 0;
    }
    journal("MoveWindow " + rectText(x, y, width, height) + (repaint ? " repaint" : ""));
    // Kept so that resized() can compare. Position and size are stored before kSize goes out, so a
    // handler that asks for the client area gets the new one.
    const Rect before = window->rect;
    window->rect = {x, y, x + width, y + height};
    resized(handle, before);
    return 1;
}

Bool SetWindowPos(Hwnd handle, Hwnd, int x, int y, int width, int height, Uint flags) {
    auto* window = find(handle);
    if (!window) {
        return 0;
    }
    journal("SetWindowPos " + rectText(x, y, width, height) + " " + hex(flags));
    const Rect before = window->rect;
    // The size is carried over from the old rectangle, then replaced below unless kNoSize is set.
    // With flags 0x34 both position and size apply and a frame change is counted; z-order is not
    // simulated.
    if (!(flags & swp::kNoMove)) {
        window->rect = {x, y, x + window->rect.width(), y + window->rect.height()};
    }
    if (!(flags & swp::kNoSize)) {
        window->rect.right = window->rect.left + width;
        window->rect.bottom = window->rect.top + height;
    }
    // Only counted. If a style change altered the client area but the outer size stays the same,
    // no kSize follows.
    if (flags & swp::kFrameChanged) {
        ++window->frameChanges;
    }
    resized(handle, before);
    return 1;
}

Bool GetClientRect(Hwnd handle, Rect* rect) {
    auto* window = find(handle);
    if (!window || !rect) {
        return 0;
    }
    *rect = clientOf(*window);
    return 1;
}

Bool GetWindowRect(Hwnd handle, Rect* rect) {
    if (!find(handle) || !rect) {
        return 0;
    }
    *rect = fake::screenRect(handle);
    return 1;
}

Long GetWindowLongW(Hwnd handle, int index) {
    auto* window = find(handle);
    if (!window) {
        return 0;
    }
    switch (index) {
    case gwl::kStyle:
        // Puts the visible bit back, so the program sees one style value as it does on Windows.
        return static_cast<Long>(window->style | (window->visible ? ws::kVisible : 0));
    case gwl::kExStyle:
        return static_cast<Long>(window->exStyle);
    default:
        return 0;
    }
}

Long SetWindowLongW(Hwnd handle, int index, Long value) {
    auto* window = find(handle);
    if (!window) {
        return 0;
    }
    // Read before the change, since this is the call's result.
    const Long previous = GetWindowLongW(handle, index);
    switch (index) {
    case gwl::kStyle:
        journal("SetWindowLongW style " + hex(static_cast<Dword>(value)));
        // Splits the visible bit off again. Writing a style without it hides the window, with no
        // kShowWindow sent, and writing one without kMaximize makes IsZoomed answer 0. Callers
        // that change single bits must start from the current style.
        window->style = static_cast<Dword>(value) & ~ws::kVisible;
        window->visible = (static_cast<Dword>(value) & ws::kVisible) != 0;
        break;
    case gwl::kExStyle:
        journal("SetWindowLongW exstyle " + hex(static_cast<Dword>(value)));
        window->exStyle = static_cast<Dword>(value);
        break;
    default:
        return 0;
    }
    return previous;
}

LongPtr GetWindowLongPtrW(Hwnd handle, int index) {
    auto* window = find(handle);
    if (!window) {
        return 0;
    }
    // User data has the full width of a pointer; the other indexes go through the 32-bit call.
    return index == gwl::kUserData ? window->userData : GetWindowLongW(handle, index);
}

LongPtr SetWindowLongPtrW(Hwnd handle, int index, LongPtr value) {
    auto* window = find(handle);
    if (!window) {
        return 0;
    }
    if (index == gwl::kUserData) {
        return std::exchange(window->userData, value);
    }
    return SetWindowLongW(handle, index, static_cast<Long>(value));
}

// ---- user32: monitors ----

::kds::w32::Monitor MonitorFromPoint(Point point, Dword flags) {
    for (const auto& [handle, monitor] : s().monitors) {
        // The right and bottom edges are exclusive, so on a screen 1920 wide x 1919 is inside and
        // x 1920 is not.
        if (point.x >= monitor.bounds.left && point.x < monitor.bounds.right && point.y >= monitor.bounds.top
            && point.y < monitor.bounds.bottom) {
            return handle;
        }
    }
    // The point becomes a 1x1 rectangle so that the nearest monitor can be measured; it is known
    // to lie outside them all.
    return monitorByFlags({point.x, point.y, point.x + 1, point.y + 1}, false, flags);
}

::kds::w32::Monitor MonitorFromWindow(Hwnd handle, Dword flags) {
    if (!find(handle)) {
        // Without a window there is no area to measure, so kToNearest gives the primary monitor as
        // well.
        return flags == monitor_default::kToNull ? nullptr : s().primary;
    }
    const Rect area = fake::screenRect(handle);
    for (const auto& [monitorHandle, monitor] : s().monitors) {
        // Strict comparisons: a window that only touches a monitor's edge is not on it.
        const bool overlaps = std::min(area.right, monitor.bounds.right) > std::max(area.left, monitor.bounds.left)
                              && std::min(area.bottom, monitor.bounds.bottom) > std::max(area.top, monitor.bounds.top);
        if (overlaps) {
            return monitorByFlags(area, true, flags);
        }
    }
    return monitorByFlags(area, false, flags);
}

Bool GetMonitorInfoW(::kds::w32::Monitor handle, MonitorInfo* info) {
    auto it = s().monitors.find(handle);
    // The caller must fill in size beforehand; any other value is refused, which catches a
    // forgotten assignment.
    if (it == s().monitors.end() || !info || info->size != sizeof(MonitorInfo)) {
        return 0;
    }
    info->monitor = it->second.bounds;
    info->work = it->second.work;
    info->flags = handle == s().primary ? 1 : 0;
    return 1;
}

// ---- user32: messages, timers and hooks ----

Bool GetMessageW(Msg* msg, Hwnd, Uint, Uint) {
    if (!msg) {
        return -1;
    }
    // Sources are tried in a fixed order: posted messages, quit, timers, then the idle handler.
    // The window and filter arguments are ignored.
    for (int attempt = 0;; ++attempt) {
        auto& queue = s().queue;
        if (!queue.empty()) {
            *msg = queue.front();
            queue.erase(queue.begin());
            return 1;
        }
        // Checked after the queue, so messages posted before or after PostQuitMessage are still
        // handed out first. Taking the code clears it, so each request gives one kQuit, and the 0
        // returned ends the usual loop.
        if (s().quitCode) {
            *msg = Msg{};
            msg->message = wm::kQuit;
            msg->wparam = static_cast<WParam>(*std::exchange(s().quitCode, std::nullopt));
            return 0;
        }
        // With nothing posted the system would wait; here time moves on to the
        // next timer, then the test gets its turn.
        if (!timers().empty()) {
            // The front timer goes to the back, so several timers take turns. While any timer
            // lives this branch returns, and the idle handler is not reached until all are killed.
            const Timer timer = timers().front();
            std::rotate(timers().begin(), timers().begin() + 1, timers().end());
            *msg = Msg{};
            msg->message = wm::kTimer;
            msg->wparam = timer.id;
            msg->lparam = reinterpret_cast<LParam>(timer.proc);
            return 1;
        }
        // The handler runs once in each call, then the sources are tried again. If it posted
        // nothing, requested no quit and set no timer, the second pass ends in a starved read.
        if (attempt == 0 && s().idleHandler) {
            auto handler = s().idleHandler;  // it may replace itself
            handler();
            continue;
        }
        ++s().starvedReads;
        *msg = Msg{};
        return -1;
    }
}

Bool TranslateMessage(const Msg*) {
    ++s().translated;
    return 0;
}

LResult DispatchMessageW(const Msg* msg) {
    if (!msg) {
        return 0;
    }
    // A timer with a procedure is called directly, so it leaves no entry in delivered and no hook
    // sees it. Without a procedure its message has no window, and deliver() drops it.
    if (msg->message == wm::kTimer && msg->lparam) {
        reinterpret_cast<TimerProc>(msg->lparam)(msg->window, msg->message, msg->wparam, 0);
        return 0;
    }
    return deliver(msg->window, msg->message, msg->wparam, msg->lparam);
}

LResult SendMessageW(Hwnd window, Uint message, WParam wparam, LParam lparam) {
    // Runs the procedure before returning, so a message sent from inside a handler is nested in
    // it; PostMessageW waits for the loop instead.
    return deliver(window, message, wparam, lparam);
}

Bool PostMessageW(Hwnd window, Uint message, WParam wparam, LParam lparam) {
    // A null window is accepted as a message to the thread. GetMessageW returns it, but
    // dispatching it reaches no procedure.
    if (window && !find(window)) {
        return 0;
    }
    Msg msg;
    msg.window = window;
    msg.message = message;
    msg.wparam = wparam;
    msg.lparam = lparam;
    s().queue.push_back(msg);
    return 1;
}

void PostQuitMessage(int exitCode) {
    journal("PostQuitMessage " + std::to_string(exitCode));
    // Being optional, it tells an exit code of 0 from no request. A second call before the loop
    // takes it replaces the code.
    s().quitCode = exitCode;
}

std::uintptr_t SetTimer(Hwnd, std::uintptr_t, Uint, TimerProc proc) {
    // The id asked for is ignored and a new one is made each time, so the caller must keep the
    // returned id for KillTimer.
    const std::uintptr_t id = nextTimerId()++;
    timers().push_back({id, proc});
    return id;
}

Bool KillTimer(Hwnd, std::uintptr_t id) {
    auto& list = timers();
    const auto before = list.size();
    std::erase_if(list, [id](const Timer& timer) { return timer.id == id; });
    return list.size() != before ? 1 : 0;
}

Hook SetWindowsHookExW(int kind, HookProc proc, Instance, Dword) {
    // Only window-procedure hooks are simulated, and they see messages for all windows whatever
    // thread is named.
    if (kind != kWhCallWndProc || !proc) {
        return nullptr;
    }
    const Hook handle = makeHandle<Hook>();
    hooks().push_back({handle, proc});
    return handle;
}

Bool UnhookWindowsHookEx(Hook hook) {
    auto& list = hooks();
    const auto before = list.size();
    std::erase_if(list, [hook](const HookEntry& entry) { return entry.handle == hook; });
    return list.size() != before ? 1 : 0;
}

LResult CallNextHookEx(Hook, int, WParam, LParam) {
    // deliver() calls every installed hook itself, so passing the message on here would run the
    // others twice.
    return 0;
}

// ---- Test control ----

namespace fake {

void reset() {
    State& state = s();
    state = State{};
    // Timers, hooks and allocations live outside State and need clearing of their own. Blocks not
    // yet freed by the program are released here, so pointers to them end with the test.
    timers().clear();
    hooks().clear();
    allocations().clear();

    const Rect screen{0, 0, 1920, 1080};
    // Must follow the assignment above, since addMonitor stores into the current state. The work
    // area ends at 1040, leaving the bottom 40 pixels for the task bar.
    state.primary = addMonitor(screen, {0, 0, 1920, 1040}, 96);

    LoadableModule user32;
    user32.name = u"User32.dll";
    // Stored as the generic procedure type; the caller has to cast it back to the real signature
    // before calling.
    user32.exports["EnableNonClientDpiScaling"] = reinterpret_cast<Proc>(&fakeEnableNonClientDpiScaling);
    state.modules.push_back(std::move(user32));
}

State& state() {
    return s();
}

Instance programInstance() {
    return kProgramInstance;
}
Cursor arrowCursor() {
    return kArrowCursor;
}
Icon appIcon() {
    return kAppIcon;
}

const Window* window(Hwnd handle) {
    return find(handle);
}

Hwnd createForeignWindow(Rect rect) {
    // Entered directly, without registering a class or sending creation messages, so neither the
    // journal nor the delivered list shows it being made.
    const Hwnd handle = makeHandle<Hwnd>();
    Window& window = s().windows[handle];
    window.className = u"ForeignView";
    window.title = u"foreign";
    window.style = ws::kChild;
    window.rect = rect;
    window.normalRect = rect;
    window.visible = true;
    window.proc = &foreignProc;
    return handle;
}

Rect clientRect(Hwnd handle) {
    Rect rect;
    GetClientRect(handle, &rect);
    return rect;
}

Rect screenRect(Hwnd handle) {
    auto* window = find(handle);
    if (!window) {
        return {};
    }
    Rect rect = window->rect;
    // Child coordinates start at the parent's client corner, and the call repeats up the chain. A
    // child at 10,10 in an overlapped window at 100,50 lands at 118,91: the frame adds 8 across
    // and 31 down.
    if (auto* parent = find(window->parent)) {
        const Rect origin = screenRect(window->parent);
        const Rect frame = insets(parent->style);
        const Long dx = origin.left + frame.left;
        const Long dy = origin.top + frame.top;
        rect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    }
    return rect;
}

std::vector<Uint> messagesTo(Hwnd handle) {
    std::vector<Uint> out;
    // Works for destroyed windows too, because the records stay until reset() or until a test
    // clears them.
    for (const auto& message : s().delivered) {
        if (message.window == handle) {
            out.push_back(message.message);
        }
    }
    return out;
}

void activate(Hwnd handle, WParam state) {
    // Only this window gets a message; the one that was active before is not told, unlike in
    // ShowWindow.
    if ((state & 0xFFFF) != wa::kInactive) {
        s().active = handle;
    } else if (s().active == handle) {
        s().active = nullptr;
    }
    deliver(handle, wm::kActivate, state, 0);
}

void moveToMonitor(Hwnd handle, ::kds::w32::Monitor monitor, Point origin) {
    auto* window = find(handle);
    auto it = s().monitors.find(monitor);
    if (!window || it == s().monitors.end()) {
        return;
    }
    // Taken from the monitor the window is mostly on now, so this must be read before the handler
    // moves it.
    const Uint oldDpi = s().monitors[monitorNearest(window->rect)].dpi;
    const Uint newDpi = it->second.dpi;
    // Multiplied before dividing, which keeps the fraction until the end: 800 wide going from 96
    // to 144 DPI becomes 1200. A remainder is cut off.
    const Long width = window->rect.width() * static_cast<Long>(newDpi) / static_cast<Long>(oldDpi);
    const Long height = window->rect.height() * static_cast<Long>(newDpi) / static_cast<Long>(oldDpi);
    Rect suggested{origin.x, origin.y, origin.x + width, origin.y + height};
    // Both words carry the same DPI, one for each axis: 144 gives 0x00900090.
    const WParam dpis = static_cast<WParam>(newDpi) << 16 | newDpi;
    // The window is not moved here. Its procedure has to apply the suggested rectangle, which
    // lives on this stack frame and can be read only during the call.
    deliver(handle, wm::kDpiChanged, dpis, reinterpret_cast<LParam>(&suggested));
}

::kds::w32::Monitor addMonitor(Rect bounds, Rect work, Uint dpi) {
    const auto handle = makeHandle<::kds::w32::Monitor>();
    s().monitors[handle] = Monitor{bounds, work, dpi};
    return handle;
}

void setMonitorDpi(::kds::w32::Monitor monitor, Uint dpi) {
    // Changes the number alone; no window is sent kDpiChanged.
    s().monitors[monitor].dpi = dpi;
}

void setRegistryDword(const std::u16string& key, const std::u16string& value, Dword data) {
    // Removed from both maps first, so a value has one type at a time and the newest setting wins
    // over an older one of the other type.
    removeRegistryValue(key, value);
    s().registryDwords[lowered(key)][lowered(value)] = data;
}

void setRegistryString(const std::u16string& key, const std::u16string& value, const std::u16string& data) {
    removeRegistryValue(key, value);
    s().registryStrings[lowered(key)][lowered(value)] = data;
}

void removeRegistryValue(const std::u16string& key, const std::u16string& value) {
    s().registryDwords[lowered(key)].erase(lowered(value));
    s().registryStrings[lowered(key)].erase(lowered(value));
}

void removeModule(const std::u16string& name) {
    // Erasing shifts the entries behind it, and module handles are entry addresses, so this
    // belongs before the program loads anything.
    std::erase_if(s().modules, [&](const LoadableModule& module) { return sameText(module.name, name); });
}

void removeExport(const std::u16string& module, const std::string& proc) {
    for (auto& candidate : s().modules) {
        if (sameText(candidate.name, module)) {
            candidate.exports.erase(proc);
        }
    }
}

int moduleReferences(const std::u16string& name) {
    for (const auto& module : s().modules) {
        if (sameText(module.name, name)) {
            // Loads not yet balanced by FreeLibrary. An unknown module also gives 0, so the number
            // alone does not tell whether it exists.
            return module.references;
        }
    }
    return 0;
}

std::string narrow(const std::u16string& value) {
    std::string out;
    for (char16_t c : value) {
        // Works on UTF-16 units, so a character outside the basic plane becomes two question
        // marks. Good enough for the journal, not for converting text.
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

}  // namespace fake

}  // namespace kds::w32
