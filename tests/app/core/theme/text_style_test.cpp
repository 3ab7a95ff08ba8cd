/*
 * Checks how a TextStyle changes for a highlighted menu entry and how it turns into a QFont. The
 * highlight tests compare whole styles, so properties the highlight must leave alone are checked
 * along with the three it replaces. The font tests read single properties back from the QFont.
 */
#include "core/theme/text_style.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

// Size, weight, slant and spacing differ from the usual defaults, so a property lost on the way
// shows up in a comparison.
const TextStyle fullStyle{
    .fontFamily = QStringLiteral("DejaVu Sans"),
    .fontSize = 20,
    .fontWeight = 500,
    .color = QColor(0x12, 0x34, 0x56),
    .italic = true,
    .letterSpacing = 1.5,
    .height = 1.2,
};

TEST(MenuHighlightTextStyle, LeavesAStyleThatIsNotHighlightedUnchanged) {
    EXPECT_EQ(MenuHighlightTextStyle::menuHighlighted(fullStyle, false), fullStyle);
    EXPECT_EQ(MenuHighlightTextStyle::menuHighlighted(TextStyle{}, false), TextStyle{});
}

TEST(MenuHighlightTextStyle, HighlightsInInterAtWeight900AndThreeLarger) {
    TextStyle expected = fullStyle;
    expected.fontFamily = QStringLiteral("Inter");
    expected.fontWeight = 900;
    expected.fontSize = 23;
    EXPECT_EQ(MenuHighlightTextStyle::menuHighlighted(fullStyle, true), expected);

    const TextStyle fractional{.fontSize = 10.5};
    EXPECT_EQ(MenuHighlightTextStyle::menuHighlighted(fractional, true).fontSize, 13.5);
}

TEST(MenuHighlightTextStyle, AStyleWithoutASizeCountsAs14) {
    // The missing size counts as 14 before three is added, hence 17. The colour passes through.
    const TextStyle colourOnly{.color = QColor(Qt::red)};
    const TextStyle highlighted = MenuHighlightTextStyle::menuHighlighted(colourOnly, true);
    EXPECT_EQ(highlighted,
              (TextStyle{
                  .fontFamily = QStringLiteral("Inter"), .fontSize = 17, .fontWeight = 900, .color = QColor(Qt::red)}));
}

TEST(TextStyleToFont, CarriesFamilySizeWeightAndSpacing) {
    const QFont font = fullStyle.toFont();
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(font.pixelSize(), 20);
    EXPECT_EQ(font.weight(), QFont::Medium);
    EXPECT_TRUE(font.italic());
    EXPECT_EQ(font.letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_DOUBLE_EQ(font.letterSpacing(), 1.5);

    // Whole pixels, never below one.
    EXPECT_EQ((TextStyle{.fontSize = 10.6}).toFont().pixelSize(), 11);
    // 10.4 goes down where 10.6 goes up. 0.2 would round to 0, which QFont refuses as a pixel
    // size.
    EXPECT_EQ((TextStyle{.fontSize = 10.4}).toFont().pixelSize(), 10);
    EXPECT_EQ((TextStyle{.fontSize = 0.2}).toFont().pixelSize(), 1);
    EXPECT_EQ((TextStyle{.fontWeight = 900}).toFont().weight(), QFont::Black);
}

TEST(TextStyleToFont, LeavesUnsetPropertiesToTheApplicationFont) {
    // Compared with a default QFont, since the application font differs between machines.
    const QFont font = TextStyle{}.toFont();
    EXPECT_EQ(font.family(), QFont().family());
    EXPECT_EQ(font.pixelSize(), QFont().pixelSize());
    EXPECT_EQ(font.weight(), QFont().weight());
}

}  // namespace
}  // namespace kds
