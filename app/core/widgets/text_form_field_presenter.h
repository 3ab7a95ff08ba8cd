#pragma once

// What TextFormFieldWidget shows for its password and obscured flags: whether the text is
// hidden, and the trailing eye (crossed out in light grey while hidden, open in black
// while shown). A field that is not a password never hides its text and shows an empty
// slot where the eye would be. TextFormFieldWidget.qml makes one and binds to it.

#include <QColor>
#include <QObject>
#include <QString>

namespace kds {

struct TextFormFieldLook {
    bool textHidden = false;
    // Icon file in assets/icons; empty for the empty slot.
    QString trailingIcon;
    QColor trailingIconColor;
    // A tap on the trailing icon asks the owner to flip its obscured flag.
    bool trailingToggles = false;

    bool operator==(const TextFormFieldLook&) const = default;

    [[nodiscard]] static TextFormFieldLook of(bool password, bool obscured);
};

// Not final: QML makes its instances through a subclass of its own.
class TextFormFieldPresenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool password READ password WRITE setPassword NOTIFY lookChanged)
    Q_PROPERTY(bool obscured READ obscured WRITE setObscured NOTIFY lookChanged)
    Q_PROPERTY(bool textHidden READ textHidden NOTIFY lookChanged)
    Q_PROPERTY(QString trailingIcon READ trailingIcon NOTIFY lookChanged)
    Q_PROPERTY(QColor trailingIconColor READ trailingIconColor NOTIFY lookChanged)
    Q_PROPERTY(bool trailingToggles READ trailingToggles NOTIFY lookChanged)

public:
    using QObject::QObject;

    [[nodiscard]] bool password() const { return m_password; }
    void setPassword(bool password);
    [[nodiscard]] bool obscured() const { return m_obscured; }
    void setObscured(bool obscured);

    [[nodiscard]] bool textHidden() const { return look().textHidden; }
    [[nodiscard]] QString trailingIcon() const { return look().trailingIcon; }
    [[nodiscard]] QColor trailingIconColor() const { return look().trailingIconColor; }
    [[nodiscard]] bool trailingToggles() const { return look().trailingToggles; }

Q_SIGNALS:
    void lookChanged();

private:
    [[nodiscard]] TextFormFieldLook look() const { return TextFormFieldLook::of(m_password, m_obscured); }

    bool m_password = false;
    bool m_obscured = false;
};

}  // namespace kds
