#pragma once
// Start-up of the Windows host, apart from the system's entry point so that tests
// run it in-process: prepare the process (console, COM), describe the engine
// project, open the engine window and run the message loop until it closes.

#include "w32.h"

#include <string>
#include <vector>

namespace kds::win32 {

inline constexpr int kExitOk = 0;
inline constexpr int kExitWindowNotCreated = 1;

// What wWinMain does; its own arguments are not needed (the command line is read
// again). 0 after the loop ended normally, 1 when the window or the engine could
// not be created, in which case no window was ever shown.
int RunHost();

// Gives the process a console of its own, with the C runtime's and the C++
// streams writing to it. Nothing more happens when none can be made.
void AttachDebugConsole();

// The command-line arguments after the program name, in UTF-8, in order; empty
// when the command line cannot be split.
[[nodiscard]] std::vector<std::string> CollectEntrypointArguments();

// UTF-16 to UTF-8; a null, empty or invalid text (an unpaired surrogate, say)
// gives an empty text.
[[nodiscard]] std::string WideToUtf8(const char16_t* text);

}  // namespace kds::win32
