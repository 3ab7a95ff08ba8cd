#include "core/constants/dot_env.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kds {
namespace {

TEST(DotEnv, ParsesSettingsAndSkipsWhatIsNotOne) {
    const auto values = DotEnv::parse(
        "# back office\n"
        "PRODUCTION_URL=http://127.0.0.1:8080/api/\r\n"
        "\n"
        "  DEVICE_APP = kds  \n"
        "DEVICE_TYPE=\"kitchen display\"\n"
        "SENTRY_URL=''\n"
        "no equals sign\n"
        "=no key\n"
        "export PRODUCTION_WEBSOCKET_URL=ws://127.0.0.1:6001/app/key?a=b\n"
        "DEVICE_APP=later wins\n");
    const QHash<QString, QString> expected{
        {"PRODUCTION_URL", "http://127.0.0.1:8080/api/"},
        {"DEVICE_APP", "later wins"},
        {"DEVICE_TYPE", "kitchen display"},
        {"SENTRY_URL", ""},
        {"PRODUCTION_WEBSOCKET_URL", "ws://127.0.0.1:6001/app/key?a=b"},
    };
    EXPECT_EQ(values, expected);
}

// As an editor on a Windows PC saves it: a byte-order mark and CRLF line ends.
TEST(DotEnv, ReadsAFileSavedOnWindows) {
    const auto values = DotEnv::parse(
        "\xEF\xBB\xBFPRODUCTION_URL = \"https://backoffice.example.com/api/\"\r\n"
        "PRODUCTION_WEBSOCKET_URL= 'wss://realtime.example.com/app/key?protocol=7'\r\n");
    const QHash<QString, QString> expected{
        {"PRODUCTION_URL", "https://backoffice.example.com/api/"},
        {"PRODUCTION_WEBSOCKET_URL", "wss://realtime.example.com/app/key?protocol=7"},
    };
    EXPECT_EQ(values, expected);
}

TEST(DotEnv, MissingOrEmptyFileIsAnErrorNamingTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(".env");

    auto missing = DotEnv::load(path);
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().message.contains(path)) << missing.error().message.toStdString();
    EXPECT_TRUE(missing.error().message.contains("missing"));

    // Garbage may hold an '=' here and there; no line of it is a setting.
    const QByteArray garbage("\x89PNG\r\n\x1a\n\x00\x00=\xff\xfe\x01 = \x02\n\xc3(=x\n", 24);
    for (const QByteArray& content : {QByteArray(), QByteArray("# only a comment\n\n"), garbage}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        auto empty = DotEnv::load(path);
        ASSERT_FALSE(empty.has_value());
        EXPECT_TRUE(empty.error().message.contains("has no settings")) << empty.error().message.toStdString();
        EXPECT_TRUE(empty.error().message.contains(path));
    }

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("PRODUCTION_URL=http://x/\n");
    file.close();
    auto loaded = DotEnv::load(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->value("PRODUCTION_URL"), "http://x/");
}

}  // namespace
}  // namespace kds
