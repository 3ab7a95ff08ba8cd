#pragma once
// A view living inside a native window that Qt did not make: on Windows the
// container the host adopts into its top-level window. Nothing here needs Win32,
// so the same code runs, and is tested, on X11.
//
// Ownership goes one way only. The view belongs to whoever made it (the engine's
// QtView); Qt's wrapper of the foreign window is its parent but never its owner,
// and the foreign window itself belongs to whoever made it and must outlive both.
// The view normally goes first; if the wrapper goes first instead, the view is
// taken out of it, never deleted with it.

#include <QWindow>

#include <memory>

namespace kds::engine::qtimpl {

class ForeignParent {
public:
    // Wraps the native window and makes the view a frameless native child of it at
    // its top-left corner, shown: Qt draws it once the foreign window is on screen.
    // Null when the platform cannot wrap foreign windows.
    [[nodiscard]] static std::unique_ptr<ForeignParent> adopt(QWindow& view, WId native);

    ~ForeignParent();
    ForeignParent(const ForeignParent&) = delete;
    ForeignParent& operator=(const ForeignParent&) = delete;

    // Qt's wrapper of the foreign window.
    [[nodiscard]] QWindow* window() const { return m_window.get(); }

private:
    explicit ForeignParent(std::unique_ptr<QWindow> window) : m_window(std::move(window)) {}

    std::unique_ptr<QWindow> m_window;
};

}  // namespace kds::engine::qtimpl
