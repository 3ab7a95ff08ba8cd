/*
 * Checks how image ids such as close_icon.svg?color=EAEAEA are resolved to a file under the staged
 * assets, how the tint is read from them, and what the drawn result looks like. The first two
 * tests need just the id text; the last goes through requestImage, which has to bring file, size
 * and tint together in real pixels.
 */
#include "core/widgets/icon_image_provider.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace kds {
namespace {

const QString assets = QStringLiteral(KDS_TEST_STAGED_ASSETS_DIR);

TEST(IconImageProvider, ServesOnlyPlainIconNames) {
    const IconImageProvider provider(assets);
    EXPECT_EQ(provider.fileFor(QStringLiteral("close_icon.svg?color=EAEAEA")),
              assets + QStringLiteral("/assets/icons/close_icon.svg"));
    for (const char* id : {"../fonts/Inter-OFL.txt", "../icons/close_icon.svg", "sub/close_icon.svg", "/etc/passwd.svg",
                           "close_icon.png", ""}) {
        EXPECT_FALSE(provider.fileFor(QString::fromLatin1(id))) << id;
    }
}

TEST(IconImageProvider, ReadsTheTintQmlWrites) {
    EXPECT_EQ(IconImageProvider::tintOf(QStringLiteral("a.svg?color=eaeaea")), QColor(0xEA, 0xEA, 0xEA));
    // Eight digits put alpha first: 80 is 128, then ff0000 is red. QColor's constructor takes
    // alpha last.
    EXPECT_EQ(IconImageProvider::tintOf(QStringLiteral("a.svg?color=80ff0000")), QColor(255, 0, 0, 128));
    EXPECT_FALSE(IconImageProvider::tintOf(QStringLiteral("a.svg")));
    EXPECT_FALSE(IconImageProvider::tintOf(QStringLiteral("a.svg?color=red")));
}

TEST(IconImageProvider, DrawsAnIconAtTheAskedSizeInTheAskedColour) {
    IconImageProvider provider(assets);
    QSize size;
    const QImage tinted = provider.requestImage(QStringLiteral("close_icon.svg?color=dc3545"), &size, QSize(40, 40));
    ASSERT_FALSE(tinted.isNull());
    EXPECT_EQ(size, QSize(40, 40));
    int inked = 0;
    for (int y = 0; y < tinted.height(); ++y) {
        for (int x = 0; x < tinted.width(); ++x) {
            const QColor pixel = tinted.pixelColor(x, y);
            // Edge pixels may be blended, so just the opaque ones must carry the exact tint.
            if (pixel.alpha() == 255) {
                ++inked;
                EXPECT_EQ(pixel.rgb(), QColor(0xDC, 0x35, 0x45).rgb());
            }
        }
    }
    // Without this an empty drawing would pass the loop above.
    EXPECT_GT(inked, 0);
    EXPECT_TRUE(provider.requestImage(QStringLiteral("missing_icon.svg"), &size, QSize(40, 40)).isNull());
}

}  // namespace
}  // namespace kds
