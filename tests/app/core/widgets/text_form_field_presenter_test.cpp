/*
 * Checks how the password and obscured flags decide a field's look, first through the pure
 * function and then through the presenter that announces changes. Without the password flag,
 * obscured has no effect and the look stays the default one.
 */
#include "core/theme/app_color.h"
#include "core/widgets/text_form_field_presenter.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

TEST(TextFormFieldLook, OnlyAnObscuredPasswordHidesItsText) {
    const struct {
        bool password;
        bool obscured;
        TextFormFieldLook look;
    } cases[] = {
        {true, true, {true, QStringLiteral("eye_off_icon.svg"), AppColor::lightGreyColor(), true}},
        {true, false, {false, QStringLiteral("eye_icon.svg"), AppColor::blackTextColor(), true}},
        {false, true, {}},
        {false, false, {}},
    };
    // The two flags are printed on failure to tell which row broke.
    for (const auto& c : cases) {
        EXPECT_EQ(TextFormFieldLook::of(c.password, c.obscured), c.look) << c.password << c.obscured;
    }
}

TEST(TextFormFieldPresenter, TogglingObscuredFlipsWhatIsShown) {
    TextFormFieldPresenter presenter;
    int changes = 0;
    QObject::connect(&presenter, &TextFormFieldPresenter::lookChanged, [&] { ++changes; });
    presenter.setPassword(true);
    presenter.setObscured(true);
    EXPECT_TRUE(presenter.textHidden());
    presenter.setObscured(false);
    EXPECT_FALSE(presenter.textHidden());
    EXPECT_EQ(presenter.trailingIcon(), QStringLiteral("eye_icon.svg"));
    // Setting the same value again is silent. The three changes are password on, obscured on and
    // obscured off.
    presenter.setObscured(false);
    EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace kds
