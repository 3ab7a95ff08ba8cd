#include "core/theme/app_color.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

struct PaletteCase {
    const char* name;
    QColor (*colour)();
    QRgb argb;
};

// The whole palette: the status colours tell the kitchen what state an item is in, and the
// header colours tell an overdue ticket from one on time, so none may drift.
TEST(AppColorPalette, HoldsEveryNamedColour) {
    const PaletteCase cases[] = {
        {"primaryColor", &AppColor::primaryColor, 0xFF3371F5},
        {"selectedColor", &AppColor::selectedColor, 0xFF3371F5},
        {"orderNumberColorOnOverTime", &AppColor::orderNumberColorOnOverTime, 0xFF3371F5},
        {"defaulTextHeaderColor", &AppColor::defaulTextHeaderColor, 0xFF3371F5},
        {"orderNumberColorOnDefaultHeaderColor", &AppColor::orderNumberColorOnDefaultHeaderColor, 0xFF3371F5},
        {"secondaryColor", &AppColor::secondaryColor, 0xFF33B5F5},
        {"whiteTextColor", &AppColor::whiteTextColor, 0xFFFFFFFF},
        {"defaultHeadercolor", &AppColor::defaultHeadercolor, 0xFFFFFFFF},
        {"orderNumberColorOnWarning", &AppColor::orderNumberColorOnWarning, 0xFFFFFFFF},
        {"closeToServeColor", &AppColor::closeToServeColor, 0xFFFFFFFF},
        {"customerBgColor", &AppColor::customerBgColor, 0xFFFFFFFF},
        {"customerPrepTextColor", &AppColor::customerPrepTextColor, 0xFFFFFFFF},
        {"blackTextColor", &AppColor::blackTextColor, 0xFF000000},
        {"greyTextColor", &AppColor::greyTextColor, 0x99000000},
        {"lightGreyColor", &AppColor::lightGreyColor, 0xFFCCCED1},
        {"brightGreyColor", &AppColor::brightGreyColor, 0xFFC1C1C1},
        {"darkGreyColor", &AppColor::darkGreyColor, 0xFFEAEAEA},
        {"redColor", &AppColor::redColor, 0xFFDC3545},
        {"processStatusColor", &AppColor::processStatusColor, 0xFFFFC107},
        {"cookStatusColor", &AppColor::cookStatusColor, 0xFFFF5FAF},
        {"readyStatusColor", &AppColor::readyStatusColor, 0xFF4FE3C1},
        {"holdStatusColor", &AppColor::holdStatusColor, 0xFF8FB4FF},
        {"voidNoticeStatusColor", &AppColor::voidNoticeStatusColor, 0xFFFF7A85},
        {"overtimeColor", &AppColor::overtimeColor, 0xFFFFA726},
        {"differentStationColor", &AppColor::differentStationColor, 0xFFD8D8D8},
        {"customerMutedTextColor", &AppColor::customerMutedTextColor, 0xBFFFFFFF},
        {"customerPanelPrepColor", &AppColor::customerPanelPrepColor, 0xFF48555E},
        {"customerPanelReadyColor", &AppColor::customerPanelReadyColor, 0xFF2C353A},
        {"customerPrepCardColor", &AppColor::customerPrepCardColor, 0xFF2C353A},
        {"customerReadyColor", &AppColor::customerReadyColor, 0xFF22C55E},
    };
    for (const PaletteCase& c : cases) {
        const QColor colour = c.colour();
        EXPECT_EQ(colour.rgba(), c.argb) << c.name << " is " << colour.name(QColor::HexArgb).toStdString();
        EXPECT_EQ(colour.spec(), QColor::Rgb) << c.name;
    }
}

// The board tells item states apart by these colours alone.
TEST(AppColorPalette, ItemStatusColoursAreAllDifferent) {
    const QList<QColor> statusColours = {
        AppColor::cookStatusColor(),       AppColor::readyStatusColor(), AppColor::holdStatusColor(),
        AppColor::voidNoticeStatusColor(), AppColor::overtimeColor(),    AppColor::closeToServeColor(),
        AppColor::differentStationColor(),
    };
    for (qsizetype i = 0; i < statusColours.size(); ++i) {
        for (qsizetype j = i + 1; j < statusColours.size(); ++j) {
            EXPECT_NE(statusColours[i], statusColours[j]) << i << " and " << j;
        }
    }
}

}  // namespace
}  // namespace kds
