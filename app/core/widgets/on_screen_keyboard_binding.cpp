/*
 * Connects a QML text item to the shared keyboard through an adapter that reads and writes the
 * item's properties. The binding's setters store their value and call rebind(), which releases the
 * old field and attaches the current one with freshly built options. Nothing is bound until QML
 * has completed the component. While bound, an event filter on the field gives it focus on a press
 * and keeps the platform's input method off; release() undoes both and detaches the adapter before
 * destroying it.
 */
#include "core/widgets/on_screen_keyboard_binding.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QRegularExpressionValidator>

#include <stdexcept>

namespace kds {
namespace {

Q_LOGGING_CATEGORY(lcKeyboardBinding, "kds.widgets.keyboard")

}  // namespace

QuickTextTarget::QuickTextTarget(QQuickItem* item) : m_item(item) {
    if (item != nullptr) {
        // The connection has no receiver object to end it, so the handle is kept and the
        // destructor disconnects; otherwise the item could call a destroyed adapter.
        m_focusConnection = QObject::connect(item, &QQuickItem::activeFocusChanged, [this](bool hasFocus) {
            if (m_listener) {
                m_listener(hasFocus);
            }
        });
    }
}

QuickTextTarget::~QuickTextTarget() {
    QObject::disconnect(m_focusConnection);
}

KeyboardValue QuickTextTarget::value() const {
    // A vanished item reads as empty text, while writing to it throws, which makes the keyboard
    // hide.
    if (m_item.isNull()) {
        return {};
    }
    return KeyboardValue{
        .text = m_item->property("text").toString(),
        .selectionStart = m_item->property("selectionStart").toInt(),
        .selectionEnd = m_item->property("selectionEnd").toInt(),
    };
}

void QuickTextTarget::setValue(const KeyboardValue& value) {
    if (m_item.isNull()) {
        throw std::runtime_error("the text field is gone");
    }
    m_item->setProperty("text", value.text);
    // A text item always has a caret; an edit that left no valid selection ends at the end.
    const auto length = static_cast<int>(m_item->property("text").toString().size());
    // The length is read back from the item, since its text may differ from what was written. Both
    // ends are clamped to it: with three characters, a selection of 2 to 5 becomes 2 to 3.
    const int start = value.hasValidSelection() ? std::min(value.selectionStart, length) : length;
    const int end = value.hasValidSelection() ? std::min(value.selectionEnd, length) : length;
    if (start == end) {
        m_item->setProperty("cursorPosition", start);
    } else {
        QMetaObject::invokeMethod(m_item.data(), "select", Q_ARG(int, start), Q_ARG(int, end));
    }
}

bool QuickTextTarget::hasFocus() const {
    return !m_item.isNull() && m_item->hasActiveFocus();
}

void QuickTextTarget::clearFocus() {
    if (!m_item.isNull()) {
        m_item->setFocus(false);
    }
}

void QuickTextTarget::setFocusListener(FocusListener listener) {
    m_listener = std::move(listener);
}

OnScreenKeyboardBinding::OnScreenKeyboardBinding(QObject* parent)
    : QObject(parent), m_keyboard(OnScreenKeyboard::shared()) {}

OnScreenKeyboardBinding::~OnScreenKeyboardBinding() {
    release();
}

void OnScreenKeyboardBinding::setTarget(QQuickItem* target) {
    if (target == m_target) {
        return;
    }
    if (!m_target.isNull()) {
        // Without this, the old field's destruction would later release the binding of the new
        // one.
        disconnect(m_target, &QObject::destroyed, this, nullptr);
    }
    m_target = target;
    if (target != nullptr) {
        // A field that goes first must not stay bound.
        connect(target, &QObject::destroyed, this, [this] { release(); });
    }
    // Done before the signal, so handlers of targetChanged find the new field already bound.
    rebind();
    Q_EMIT targetChanged();
}

void OnScreenKeyboardBinding::setEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    rebind();
    Q_EMIT enabledChanged();
}

void OnScreenKeyboardBinding::setMaxLength(int maxLength) {
    if (maxLength == m_maxLength) {
        return;
    }
    m_maxLength = maxLength;
    rebind();
    Q_EMIT optionsChanged();
}

void OnScreenKeyboardBinding::setAllowedCharacters(const QString& pattern) {
    if (pattern == m_allowedCharacters) {
        return;
    }
    m_allowedCharacters = pattern;
    rebind();
    Q_EMIT optionsChanged();
}

void OnScreenKeyboardBinding::componentComplete() {
    // Until now the setters only stored their values, so the initial properties lead to one
    // binding instead of one for each property.
    m_complete = true;
    rebind();
}

void OnScreenKeyboardBinding::release() {
    if (m_bound) {
        // The keyboard holds a raw pointer to the adapter, so it must let go before the adapter is
        // destroyed.
        m_keyboard.detach(m_bound.get());
        m_bound.reset();
    }
    refusePlatformInputMethod(false);
}

void OnScreenKeyboardBinding::refusePlatformInputMethod(bool refuse) {
    if (!refuse) {
        // Null when nothing was refused or the field is already destroyed; there is then nothing
        // to restore.
        if (!m_refusing.isNull()) {
            m_refusing->removeEventFilter(this);
            m_refusing->setProperty("activeFocusOnPress", true);
            // A read-only field does not get the input method back.
            m_refusing->setFlag(QQuickItem::ItemAcceptsInputMethod, !m_refusing->property("readOnly").toBool());
        }
        m_refusing.clear();
        return;
    }
    // Remembered apart from m_target, because setTarget() changes m_target before rebind()
    // releases the previous field. The caller makes sure m_target is not null.
    m_refusing = m_target;
    m_refusing->setProperty("activeFocusOnPress", false);
    m_refusing->setFlag(QQuickItem::ItemAcceptsInputMethod, false);
    m_refusing->installEventFilter(this);
}

bool OnScreenKeyboardBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_refusing.data()) {
        switch (event->type()) {
        // The field's own handling of the press follows, placing the caret.
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            if (m_refusing->isEnabled() && m_refusing->isVisible()) {
                // The resulting focus change reaches the adapter's listener, which opens the
                // panel. A disabled or invisible field is not given the focus.
                m_refusing->forceActiveFocus(Qt::MouseFocusReason);
            }
            break;
        // A text item that turns editable again accepts an input method again.
        case QEvent::FocusIn:
            m_refusing->setFlag(QQuickItem::ItemAcceptsInputMethod, false);
            break;
        default:
            break;
        }
    }
    // The event is watched, not consumed, so it goes on to the field.
    return QObject::eventFilter(watched, event);
}

void OnScreenKeyboardBinding::rebind() {
    if (!m_complete) {
        return;
    }
    // Releasing first means a property changed while the field has focus hides the panel and then
    // serves the field again, starting with letters.
    release();
    if (m_target.isNull() || !m_enabled) {
        return;
    }
    KeyboardOptions options;
    if (!m_allowedCharacters.isEmpty()) {
        const QRegularExpression allowed(m_allowedCharacters);
        if (allowed.isValid()) {
            options.inputFormatters.append(KeyboardEditor::allowCharacters(allowed));
        } else {
            // An invalid pattern is only logged: the field is still bound, without a character
            // filter.
            qCWarning(lcKeyboardBinding) << "The allowed characters of a field are not a valid pattern:"
                                         << m_allowedCharacters;
        }
    }
    // Zero is a real limit that allows no text; a negative value means no limit.
    if (m_maxLength >= 0) {
        options.maxLength = m_maxLength;
    }
    // Both callbacks capture this; the destructor's release() removes them from the keyboard.
    options.onChanged = [this](const QString& text) { Q_EMIT edited(text); };
    options.onSubmit = [this] { Q_EMIT submitted(); };
    limitHardwareTyping();
    refusePlatformInputMethod(true);
    m_bound = std::make_unique<QuickTextTarget>(m_target.data());
    m_keyboard.attach(m_bound.get(), std::move(options));
}

void OnScreenKeyboardBinding::limitHardwareTyping() {
    // The same limits for the hardware keyboard, through the field's own properties.
    if (m_maxLength >= 0) {
        m_target->setProperty("maximumLength", m_maxLength);
    }
    if (!m_allowedCharacters.isEmpty()) {
        const QRegularExpression allowed(m_allowedCharacters);
        if (allowed.isValid()) {
            if (m_validator.isNull()) {
                m_validator = new QRegularExpressionValidator(this);
            }
            // The pattern describes one character, while the validator checks the whole text, so
            // it is repeated: "[0-9]" becomes "(?:[0-9])*", which accepts "123" and the empty text
            // but not "12a".
            m_validator->setRegularExpression(QRegularExpression(QStringLiteral("(?:%1)*").arg(m_allowedCharacters)));
            m_target->setProperty("validator", QVariant::fromValue<QValidator*>(m_validator.data()));
        }
    }
}

}  // namespace kds
