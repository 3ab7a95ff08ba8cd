#pragma once

// OnScreenKeyboard: the application's own touch keyboard and the one place that decides
// when it shows. A text field binds with attach() and releases with detach(); while a bound
// field has the focus its request is "served": the panel shows, docked at the bottom of the
// window, and every key edits that field through the editing rules of KeyboardEditor. The
// field keeps taking hardware keys as usual.
//
// The panel is hidden again when the served field loses the focus or is detached, by its
// own hide key or "Done", by a failed edit, by hide() (the sign-in pages call it when they
// close) and when navigation leaves a screen (OnScreenKeyboardRouteObserver).
//
// QML reads the shared instance as the OnScreenKeyboard singleton of Kds.Widgets:
//   visible      a request is served
//   panelHeight  heightOf(viewHeight) while visible, else 0: the bottom inset the dialogs
//                and the login page keep free (OnScreenKeyboardHost, LoginPage); the board
//                lies under the panel
//   viewHeight   the window's height, set by OnScreenKeyboardHost
//   rows         the panel's keys, row by row (see keyAsMap for a key's fields)
//   press(id)    a key went down, or was let go for the keys that close the panel
// Fields bind from QML with OnScreenKeyboardBinding (on_screen_keyboard_binding.h).

#include "core/time/scheduler.h"
#include "core/widgets/keyboard_editor.h"
#include "core/widgets/keyboard_panel.h"

#include <QHash>
#include <QObject>
#include <QVariantList>

#include <functional>
#include <optional>

namespace kds {

// A text field the keyboard types into. The keyboard never owns it; whoever attaches a
// target detaches it before it goes away.
class KeyboardTarget {
public:
    using FocusListener = std::function<void(bool hasFocus)>;

    virtual ~KeyboardTarget() = default;

    [[nodiscard]] virtual KeyboardValue value() const = 0;
    // May throw when the field can no longer be edited; the keyboard then hides.
    virtual void setValue(const KeyboardValue& value) = 0;
    [[nodiscard]] virtual bool hasFocus() const = 0;
    virtual void clearFocus() = 0;
    // Called on every focus change from now on; an empty listener stops the calls.
    virtual void setFocusListener(FocusListener listener) = 0;
};

// How a field wants to be served.
struct KeyboardOptions {
    QList<InputFormatter> inputFormatters{};
    std::optional<int> maxLength{};
    // With the new text, after an edit that changed it.
    std::function<void(const QString&)> onChanged{};
    // After "Done".
    std::function<void()> onSubmit{};
};

class OnScreenKeyboard final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY servedChanged)
    Q_PROPERTY(qreal panelHeight READ panelHeight NOTIFY panelHeightChanged)
    Q_PROPERTY(qreal viewHeight READ viewHeight WRITE setViewHeight NOTIFY panelHeightChanged)
    Q_PROPERTY(QVariantList rows READ rowsForQml NOTIFY rowsChanged)

public:
    static constexpr qreal heightFactor = 0.42;
    static constexpr qreal minHeight = 180;
    static constexpr qreal maxHeight = 280;

    explicit OnScreenKeyboard(ClockPtr clock, QObject* parent = nullptr);
    ~OnScreenKeyboard() override;

    // The keyboard of the process, on the system clock.
    [[nodiscard]] static OnScreenKeyboard& shared();

    // The panel's height on a view of this height: 42 % of it, within 180 and 280.
    [[nodiscard]] static qreal heightOf(qreal viewHeight);

    // Binds the field, replacing an earlier binding of it, and serves it at once when it
    // already has the focus.
    void attach(KeyboardTarget* target, KeyboardOptions options = {});
    // Unbinds the field, hiding the panel when it was serving it.
    void detach(KeyboardTarget* target);
    // Hides the panel; the field keeps its focus. Nothing happens when it is hidden.
    Q_INVOKABLE void hide();

    // A key of the current rows went down; an unknown id does nothing.
    Q_INVOKABLE void press(const QString& keyId);

    [[nodiscard]] bool isVisible() const { return m_served != nullptr; }
    [[nodiscard]] KeyboardTarget* served() const { return m_served; }
    [[nodiscard]] bool isAttached(KeyboardTarget* target) const { return m_bindings.contains(target); }
    [[nodiscard]] qreal panelHeight() const;
    [[nodiscard]] qreal viewHeight() const { return m_viewHeight; }
    void setViewHeight(qreal height);
    [[nodiscard]] const KeyboardPanelState& panel() const { return m_panel; }
    [[nodiscard]] QList<KeyboardRow> rows() const { return m_panel.rows(); }
    [[nodiscard]] QVariantList rowsForQml() const;

    // A key as QML sees it: id, label, icon, flex, fontSize, fontWeight, background,
    // foreground.
    [[nodiscard]] static QVariantMap keyAsMap(const KeyboardKey& key);

Q_SIGNALS:
    void servedChanged();
    void panelHeightChanged();
    void rowsChanged();

private:
    void serve(KeyboardTarget* target);
    void focusChanged(KeyboardTarget* target, bool hasFocus);
    void changePanel(const std::function<void(KeyboardPanelState&)>& change);
    void edit(const std::function<KeyboardValue(const KeyboardValue&)>& change);
    void done();

    ClockPtr m_clock;
    QHash<KeyboardTarget*, KeyboardOptions> m_bindings;
    KeyboardTarget* m_served = nullptr;
    KeyboardPanelState m_panel;
    qreal m_viewHeight = 0;
};

}  // namespace kds
