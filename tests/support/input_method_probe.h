#pragma once

// The platform's input method as a test sees it: a platform input context of our own that
// counts every request to show its input panel (the system keyboard). A test program that
// links kds_input_method_probe and calls selectInputMethodProbe() before its application
// object exists gets it as the platform's input method, on any platform (offscreen too).

namespace kds::test {

// Makes the probe the platform's input method of the application made after this call.
void selectInputMethodProbe();

// Whether the probe serves as the platform's input method.
[[nodiscard]] bool inputMethodProbeInstalled();

// How many times the platform's input method was asked to show its panel.
[[nodiscard]] int inputPanelShowRequests();

}  // namespace kds::test
