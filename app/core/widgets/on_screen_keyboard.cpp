/*
 * Keeps a table of bound text fields and at most one served field, which decides whether the panel
 * is visible. Focus changes reported by a bound field reach serve(), the one place that moves the
 * served field and resets the panel. A key press is looked up in the current rows and becomes a
 * text edit, a panel change, a hide or a submit. Targets are held as raw pointers, so a field must
 * be detached before it is destroyed.
 */
#include "core/widgets/on_screen_keyboard.h"

#include "core/time/app_time.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>

namespace kds {
namespace {

Q_LOGGING_CATEGORY(lcKeyboard, "kds.widgets.keyboard")

QString keyActionName(KeyAction action) {
    switch (action) {
    case KeyAction::character:
        return QStringLiteral("character");
    case KeyAction::shift:
        return QStringLiteral("shift");
    case KeyAction::backspace:
        return QStringLiteral("backspace");
    case KeyAction::symbols:
        return QStringLiteral("symbols");
    case KeyAction::letters:
        return QStringLiteral("letters");
    case KeyAction::hide:
        return QStringLiteral("hide");
    case KeyAction::done:
        return QStringLiteral("done");
    }
    return {};
}

}  // namespace

OnScreenKeyboard::OnScreenKeyboard(ClockPtr clock, QObject* parent) : QObject(parent), m_clock(std::move(clock)) {}

OnScreenKeyboard::~OnScreenKeyboard() {
    // Each listener captures this, so a field that outlives the keyboard must lose its listener
    // here or its next focus change would call a destroyed object.
    for (auto it = m_bindings.cbegin(); it != m_bindings.cend(); ++it) {
        it.key()->setFocusListener({});
    }
}

OnScreenKeyboard& OnScreenKeyboard::shared() {
    // Never destroyed: fields may detach during static destruction.
    static auto* const instance = new OnScreenKeyboard(appClock());
    return *instance;
}

qreal OnScreenKeyboard::heightOf(qreal viewHeight) {
    // A view of 600 gives 252, one of 300 gives 126 and is raised to 180, and one of 1000 gives
    // 420 and is cut to 280.
    return std::clamp(viewHeight * heightFactor, minHeight, maxHeight);
}

void OnScreenKeyboard::attach(KeyboardTarget* target, KeyboardOptions options) {
    if (target == nullptr) {
        return;
    }
    // Dropping the earlier binding first means a field attached again while served is hidden and
    // then served afresh, with its new options and a reset panel.
    detach(target);
    m_bindings.insert(target, std::move(options));
    target->setFocusListener([this, target](bool hasFocus) { focusChanged(target, hasFocus); });
    if (target->hasFocus()) {
        serve(target);
    }
}

void OnScreenKeyboard::detach(KeyboardTarget* target) {
    // A target that is not bound is left untouched, its focus listener included.
    if (!m_bindings.remove(target)) {
        return;
    }
    if (m_served == target) {
        hide();
    }
    target->setFocusListener({});
}

void OnScreenKeyboard::hide() {
    serve(nullptr);
}

void OnScreenKeyboard::serve(KeyboardTarget* target) {
    // Serving the same field again keeps its shift and symbols state and emits nothing.
    if (target == m_served) {
        return;
    }
    // Read before m_served changes, because isVisible() is derived from it. A move straight from
    // one field to another stays visible, so the height is not announced again.
    const bool wasVisible = isVisible();
    m_served = target;
    // The panel belongs to the field it serves: another field starts with letters, shift off.
    m_panel = KeyboardPanelState{};
    Q_EMIT servedChanged();
    Q_EMIT rowsChanged();
    if (wasVisible != isVisible()) {
        Q_EMIT panelHeightChanged();
    }
}

// Only the served field's loss of focus hides the panel. When focus moves from A to B and B
// reports first, A's later loss must not close the panel now serving B.
void OnScreenKeyboard::focusChanged(KeyboardTarget* target, bool hasFocus) {
    if (hasFocus) {
        serve(target);
    } else if (m_served == target) {
        hide();
    }
}

qreal OnScreenKeyboard::panelHeight() const {
    return isVisible() ? heightOf(m_viewHeight) : 0;
}

void OnScreenKeyboard::setViewHeight(qreal height) {
    if (height == m_viewHeight || height < 0) {
        return;
    }
    m_viewHeight = height;
    // Emitted even while the panel is hidden, since viewHeight shares this signal with
    // panelHeight.
    Q_EMIT panelHeightChanged();
}

void OnScreenKeyboard::press(const QString& keyId) {
    if (m_served == nullptr) {
        return;
    }
    std::optional<KeyboardKey> pressed;
    // Only the rows on display are searched, so an id from the other layout finds nothing. The key
    // is copied out, as it is used after the loop.
    for (const KeyboardRow& row : m_panel.rows()) {
        const auto found = std::find_if(row.cbegin(), row.cend(), [&](const KeyboardKey& k) { return k.id == keyId; });
        if (found != row.cend()) {
            pressed = *found;
            break;
        }
    }
    if (!pressed) {
        return;
    }
    switch (pressed->action) {
    case KeyAction::character: {
        const QString typed = pressed->typed;
        edit([&typed](const KeyboardValue& v) { return KeyboardEditor::insert(v, typed); });
        // The edit hides the panel when it fails, and the field's onChanged may unbind it. The
        // panel state is then already reset and must not count this character.
        if (m_served != nullptr) {
            changePanel([](KeyboardPanelState& panel) { panel.characterTyped(); });
        }
        return;
    }
    case KeyAction::backspace:
        edit(&KeyboardEditor::backspace);
        return;
    case KeyAction::shift:
        // The panel gets the time of the tap from the injected clock rather than reading one
        // itself.
        changePanel([now = m_clock->elapsedMs()](KeyboardPanelState& panel) { panel.tapShift(now); });
        return;
    case KeyAction::symbols:
        changePanel([](KeyboardPanelState& panel) { panel.setSymbols(!panel.symbols()); });
        return;
    case KeyAction::letters:
        changePanel([](KeyboardPanelState& panel) { panel.setSymbols(false); });
        return;
    case KeyAction::hide:
        hide();
        return;
    case KeyAction::done:
        done();
        return;
    }
}

void OnScreenKeyboard::changePanel(const std::function<void(KeyboardPanelState&)>& change) {
    const ShiftState shift = m_panel.shift();
    const bool symbols = m_panel.symbols();
    change(m_panel);
    // Most keys leave the rows as they are; the panel redraws only when they change.
    if (m_panel.shift() != shift || m_panel.symbols() != symbols) {
        Q_EMIT rowsChanged();
    }
}

void OnScreenKeyboard::edit(const std::function<KeyboardValue(const KeyboardValue&)>& change) {
    KeyboardTarget* target = m_served;
    // A copy, because setValue() and onChanged run outside code that may detach or rebind the
    // field and so remove its entry from m_bindings.
    const KeyboardOptions options = m_bindings.value(target);
    try {
        const KeyboardValue current = target->value();
        const KeyboardValue next =
            KeyboardEditor::apply(current, change(current), options.inputFormatters, options.maxLength);
        // The value is written even when the text is unchanged, as the selection may have moved;
        // onChanged hears only of a different text.
        target->setValue(next);
        if (next.text != current.text && options.onChanged) {
            options.onChanged(next.text);
        }
    } catch (const std::exception& error) {
        qCWarning(lcKeyboard) << "A key could not edit its field; the keyboard hides:" << error.what();
        // The exception stops here, so it never reaches the caller of press().
        hide();
    } catch (...) {
        qCWarning(lcKeyboard) << "A key could not edit its field; the keyboard hides";
        hide();
    }
}

void OnScreenKeyboard::done() {
    KeyboardTarget* target = m_served;
    // Target and callback are taken before hide(), which clears m_served. With the panel already
    // hidden, the focus loss caused by clearFocus() finds no served field and does not hide it
    // twice.
    const std::function<void()> onSubmit = m_bindings.value(target).onSubmit;
    hide();
    try {
        // If this throws, onSubmit is not called.
        target->clearFocus();
        if (onSubmit) {
            onSubmit();
        }
    } catch (...) {
        qCWarning(lcKeyboard) << "Submitting a field from the keyboard failed";
    }
}

QVariantMap OnScreenKeyboard::keyAsMap(const KeyboardKey& key) {
    return {
        {QStringLiteral("id"), key.id},
        {QStringLiteral("action"), keyActionName(key.action)},
        {QStringLiteral("label"), key.label},
        {QStringLiteral("icon"), key.icon},
        {QStringLiteral("flex"), key.flex},
        {QStringLiteral("fontSize"), key.fontSize},
        {QStringLiteral("fontWeight"), key.fontWeight},
        {QStringLiteral("background"), key.background},
        {QStringLiteral("foreground"), key.foreground},
        // A key that closes the panel waits for the finger to lift: the panel leaves the
        // window when it closes, and a touch still held on one of its keys would be
        // finished by a key outside any window.
        {QStringLiteral("actsOnRelease"), key.action == KeyAction::hide || key.action == KeyAction::done},
    };
}

QVariantList OnScreenKeyboard::rowsForQml() const {
    QVariantList rows;
    for (const KeyboardRow& row : m_panel.rows()) {
        QVariantList keys;
        for (const KeyboardKey& key : row) {
            keys.append(keyAsMap(key));
        }
        // Wrapping the row in a QVariant adds it as one element; appending the list itself would
        // join its keys to the outer list, so two rows of ten would become twenty entries instead
        // of two.
        rows.append(QVariant(keys));
    }
    return rows;
}

}  // namespace kds
