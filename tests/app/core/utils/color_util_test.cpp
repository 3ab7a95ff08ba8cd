#include "core/utils/color_util.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kds {
namespace {

TEST(ColorUtilHexToColor, ReadsRedGreenBlueAfterTheFirstCharacter) {
    struct Case {
        const char16_t* text;
        int red;
        int green;
        int blue;
    };
    const Case cases[] = {
        {u"#3371F5", 0x33, 0x71, 0xF5}, {u"#33b5f5", 0x33, 0xB5, 0xF5}, {u"#FFFFFF", 0xFF, 0xFF, 0xFF},
        {u"#000000", 0x00, 0x00, 0x00}, {u"X0A0B0C", 0x0A, 0x0B, 0x0C}, {u"#3371F5FF", 0x33, 0x71, 0xF5},
    };
    for (const Case& c : cases) {
        const QColor color = ColorUtil::hexToColor(c.text);
        EXPECT_EQ(color, QColor(c.red, c.green, c.blue, 255)) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(color.alpha(), 255);
    }
}

TEST(ColorUtilHexToColor, RefusesTextThatIsNotHex) {
    for (const char16_t* text :
         {u"", u"#FFF", u"#FFFFF", u"#GG0000", u"#-12345", u"#+12345", u"# 12345", u"#12345\u0661"}) {
        EXPECT_THROW((void)ColorUtil::hexToColor(text), std::invalid_argument)
            << QString::fromUtf16(text).toStdString();
    }
}

}  // namespace
}  // namespace kds
