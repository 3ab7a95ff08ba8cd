#pragma once

// OnScreenKeyboardBinding: binds a QML text field (TextInput, TextField) to the on-screen
// keyboard for as long as the binding lives, the QML face of OnScreenKeyboard::attach and
// detach. Declare it beside the field:
//
//     TextField { id: field }
//     OnScreenKeyboardBinding {
//         target: field
//         maxLength: 20                      // optional; also limits hardware typing
//         allowedCharacters: "[a-zA-Z0-9 ]"  // optional, one character's pattern
//         onEdited: (text) => presenter.setQuery(text)
//         onSubmitted: presenter.search()
//     }
//
// The field keeps working with a hardware keyboard. Its text is written by the keyboard,
// so the owner reads it (onTextChanged, onEdited) rather than binding `text` to a model.
// While bound, the field refuses the platform's input method, so that the system's own
// keyboard never opens beside ours: it accepts no input method and no longer takes the focus
// on a press itself (the press that Qt's text items answer by asking the platform's input
// method to show); the binding gives it the focus on a press instead.

#include "core/widgets/on_screen_keyboard.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QRegularExpressionValidator>

namespace kds {

// The keyboard's view of a QML text item, read and written through its properties.
class QuickTextTarget final : public KeyboardTarget {
public:
    explicit QuickTextTarget(QQuickItem* item);
    ~QuickTextTarget() override;

    [[nodiscard]] QQuickItem* item() const { return m_item.data(); }

    [[nodiscard]] KeyboardValue value() const override;
    // Throws std::runtime_error once the item is gone.
    void setValue(const KeyboardValue& value) override;
    [[nodiscard]] bool hasFocus() const override;
    void clearFocus() override;
    void setFocusListener(FocusListener listener) override;

private:
    QPointer<QQuickItem> m_item;
    FocusListener m_listener;
    QMetaObject::Connection m_focusConnection;
};

// Not final: QML makes its instances through a subclass of its own.
class OnScreenKeyboardBinding : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    // The text item to serve; null binds nothing.
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    // False releases the field (as when the binding goes).
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    // The most characters the field takes; -1 (the default) for no limit.
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength NOTIFY optionsChanged)
    // A pattern one character must match to be typed, such as "[a-zA-Z0-9 ]"; empty for all.
    Q_PROPERTY(QString allowedCharacters READ allowedCharacters WRITE setAllowedCharacters NOTIFY optionsChanged)

public:
    explicit OnScreenKeyboardBinding(QObject* parent = nullptr);
    ~OnScreenKeyboardBinding() override;

    [[nodiscard]] QQuickItem* target() const { return m_target.data(); }
    void setTarget(QQuickItem* target);
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    [[nodiscard]] int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength);
    [[nodiscard]] QString allowedCharacters() const { return m_allowedCharacters; }
    void setAllowedCharacters(const QString& pattern);

    void classBegin() override {}
    void componentComplete() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void targetChanged();
    void enabledChanged();
    void optionsChanged();
    // The on-screen keyboard changed the field's text.
    void edited(const QString& text);
    // "Done" on the on-screen keyboard.
    void submitted();

private:
    void rebind();
    void release();
    void limitHardwareTyping();
    void refusePlatformInputMethod(bool refuse);

    OnScreenKeyboard& m_keyboard;
    QPointer<QQuickItem> m_target;
    std::unique_ptr<QuickTextTarget> m_bound;
    // The field that refuses the platform's input method for this binding.
    QPointer<QQuickItem> m_refusing;
    bool m_enabled = true;
    bool m_complete = false;
    int m_maxLength = -1;
    QString m_allowedCharacters;
    QPointer<QRegularExpressionValidator> m_validator;
};

}  // namespace kds
