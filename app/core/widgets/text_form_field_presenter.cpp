/*
 * Derives a text field's look from two flags without storing the result. The presenter's look
 * getters call TextFormFieldLook::of on each read, and both setters announce a change through one
 * shared signal.
 */
#include "core/widgets/text_form_field_presenter.h"

#include "core/theme/app_color.h"

namespace kds {

TextFormFieldLook TextFormFieldLook::of(bool password, bool obscured) {
    // Tested first, so obscured has no effect on a plain field: of(false, true) still leaves the
    // text visible.
    if (!password) {
        return {};
    }
    if (obscured) {
        return {.textHidden = true,
                .trailingIcon = QStringLiteral("eye_off_icon.svg"),
                .trailingIconColor = AppColor::lightGreyColor(),
                .trailingToggles = true};
    }
    return {.textHidden = false,
            .trailingIcon = QStringLiteral("eye_icon.svg"),
            .trailingIconColor = AppColor::blackTextColor(),
            .trailingToggles = true};
}

void TextFormFieldPresenter::setPassword(bool password) {
    if (password == m_password) {
        return;
    }
    m_password = password;
    Q_EMIT lookChanged();
}

void TextFormFieldPresenter::setObscured(bool obscured) {
    if (obscured == m_obscured) {
        return;
    }
    m_obscured = obscured;
    Q_EMIT lookChanged();
}

}  // namespace kds
