#include "core/theme/font_loader.h"

#include "support/task_runner.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kds {
namespace {

const QString stagedAssets = QStringLiteral(KDS_TEST_STAGED_ASSETS_DIR);

// An assets folder of our own, for the cases the staged one cannot show.
class FontFolder {
public:
    FontFolder() { QDir(m_dir.path()).mkpath(FontLoader::fontsFolder.toString()); }

    [[nodiscard]] QString root() const { return m_dir.path(); }
    void copyStaged(const QString& name) const {
        ASSERT_TRUE(
            QFile::copy(QDir(stagedAssets).filePath(FontLoader::fontsFolder.toString() + u'/' + name), path(name)));
    }
    void write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private:
    [[nodiscard]] QString path(const QString& name) const {
        return QDir(m_dir.path()).filePath(FontLoader::fontsFolder.toString() + u'/' + name);
    }

    QTemporaryDir m_dir;
};

TEST(FontLoaderLoadFonts, LoadsTheStagedInterWeightsAndMakesInterTheApplicationFont) {
    QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 11));

    const Result<FontLoadReport> result = FontLoader::loadFonts(stagedAssets);

    ASSERT_TRUE(result.has_value()) << result.error().message.toStdString();
    EXPECT_EQ(result->loadedFiles, (QStringList{"Inter-Black.otf", "Inter-Bold.otf", "Inter-Medium.otf",
                                                "Inter-Regular.otf", "Inter-SemiBold.otf"}));
    EXPECT_TRUE(result->families.contains(QStringLiteral("Inter"))) << result->families.join(u", ").toStdString();
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Inter")));
    EXPECT_EQ(QGuiApplication::font().family(), QStringLiteral("Inter"));
    // The size the application font had is kept.
    EXPECT_EQ(QGuiApplication::font().pointSize(), 11);

    // Weight 900 resolves to a real Black face rather than a synthesised bold.
    QFont black(QStringLiteral("Inter"));
    black.setWeight(QFont::Black);
    EXPECT_EQ(QFontInfo(black).family(), QStringLiteral("Inter"));
    EXPECT_EQ(QFontInfo(black).weight(), int(QFont::Black));
}

TEST(FontLoaderLoadFonts, KeepsWhatLoadedAndNamesTheFileThatDidNot) {
    FontFolder folder;
    folder.copyStaged(QStringLiteral("Inter-Regular.otf"));
    folder.write(QStringLiteral("Broken.ttf"), QByteArray("not a font at all"));

    const Result<FontLoadReport> result = FontLoader::loadFonts(folder.root());

    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().message.contains(QStringLiteral("Broken.ttf"))) << result.error().message.toStdString();
    EXPECT_FALSE(result.error().message.contains(QStringLiteral("Inter-Regular.otf")));
    EXPECT_EQ(QGuiApplication::font().family(), QStringLiteral("Inter"));
}

TEST(FontLoaderLoadFonts, FailsWithoutFonts) {
    QTemporaryDir empty;
    const Result<FontLoadReport> noFolder = FontLoader::loadFonts(empty.path());
    ASSERT_FALSE(noFolder.has_value());
    EXPECT_TRUE(noFolder.error().message.contains(QStringLiteral("missing")));

    FontFolder folder;
    folder.write(QStringLiteral("README.txt"), QByteArray("fonts go here"));
    const Result<FontLoadReport> noFont = FontLoader::loadFonts(folder.root());
    ASSERT_FALSE(noFont.has_value());
    EXPECT_TRUE(noFont.error().message.contains(QStringLiteral("holds no font")));
}

TEST(FontLoaderStart, ReportsOnceWhenDone) {
    FontLoader loader(stagedAssets);
    QSignalSpy finished(&loader, &FontLoader::finished);

    loader.start();
    // Started, not yet done: start-up can still connect before the load happens.
    EXPECT_FALSE(loader.isFinished());
    EXPECT_EQ(finished.count(), 0);

    test::processPostedEvents();
    loader.start();
    test::processPostedEvents();

    EXPECT_EQ(finished.count(), 1);
    ASSERT_TRUE(loader.isFinished());
    ASSERT_TRUE(loader.result()->has_value()) << loader.result()->error().message.toStdString();
    EXPECT_TRUE(loader.result()->value().families.contains(QStringLiteral("Inter")));
}

TEST(FontLoaderStart, ReportsAFailureAsFinishedToo) {
    QTemporaryDir empty;
    FontLoader loader(empty.path());
    QSignalSpy finished(&loader, &FontLoader::finished);

    loader.start();
    test::processPostedEvents();

    EXPECT_EQ(finished.count(), 1);
    ASSERT_TRUE(loader.isFinished());
    EXPECT_FALSE(loader.result()->has_value());
}

TEST(FontLoaderLicence, TheStagedLicenceIsTheOpenFontLicence) {
    const Result<QString> licence = FontLoader::readLicence(stagedAssets);
    ASSERT_TRUE(licence.has_value()) << licence.error().message.toStdString();
    EXPECT_TRUE(licence->contains(QStringLiteral("SIL OPEN FONT LICENSE Version 1.1")));
    EXPECT_TRUE(licence->contains(QStringLiteral("The Inter Project Authors")));

    QTemporaryDir empty;
    EXPECT_FALSE(FontLoader::readLicence(empty.path()).has_value());
}

}  // namespace
}  // namespace kds
