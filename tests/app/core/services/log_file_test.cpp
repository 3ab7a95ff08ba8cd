/*
 * Checks a log file that takes over Qt's message handling, writes each message to disk and passes
 * it on to the handler that was there before, and checks how a setting text becomes Qt's filter
 * rules for debug lines. The file tests install the log on a folder inside a temporary one, log
 * through Qt's macros and read the files back. Message handler and filter rules belong to the
 * whole process, so the tests have to put them back. The order matters too: the log must be
 * uninstalled before the capture it passes messages on to is destroyed.
 */
#include "core/services/log_file.h"

#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kds {
namespace {

Q_LOGGING_CATEGORY(lcLogFileTest, "kds.logfiletest")

QStringList linesOf(const QString& path) {
    // A file that cannot be opened gives an empty list, the same as an empty file. Empty parts are
    // skipped, so the newline at the end of the last line does not count as a further line.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

class LogFileTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so the handler does not outlast the temporary folder. Some
    // tests have uninstalled already, so a second call has to be harmless.
    void TearDown() override { LogFile::uninstall(); }

    // The fixture does not make the "logs" folder, so installing has to create it.
    [[nodiscard]] QString logPath(const char* name = LogFile::kFileName) const {
        return QDir(m_dir.filePath(QStringLiteral("logs"))).filePath(QString::fromLatin1(name));
    }

    QTemporaryDir m_dir;
};

TEST_F(LogFileTest, EveryLineGoesToTheFileWithItsTimeLevelAndCategoryAndStillToTheEarlierHandler) {
    // Made before the install so that it is the earlier handler the log has to pass messages on
    // to.
    const test::LogCapture earlier;
    ASSERT_TRUE(LogFile::install({.folder = m_dir.filePath(QStringLiteral("logs"))}));
    qCInfo(lcLogFileTest) << "board fetched";
    qCWarning(lcLogFileTest).noquote() << "first line\nsecond line";
    qWarning("no category");

    const QStringList lines = linesOf(logPath());
    // Three messages make four lines: the part after the newline gets a line of its own, indented
    // by four spaces and without time, level or category.
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    static const QRegularExpression stamp(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d) )"));
    EXPECT_TRUE(stamp.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" info kds.logfiletest: board fetched"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" warning kds.logfiletest: first line")));
    EXPECT_EQ(lines[2], QStringLiteral("    second line"));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" warning default: no category"))) << lines[3].toStdString();
    EXPECT_EQ(earlier.count(QStringLiteral("board fetched")), 1);
    // Only its user may read it.
    EXPECT_EQ(QFile(logPath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // Before the capture it hands on to goes.
    LogFile::uninstall();
}

TEST_F(LogFileTest, AFullFileMovesUpAndTheOldestIsDropped) {
    // Each line is some 70 bytes: two fit in a file.
    ASSERT_TRUE(
        LogFile::install({.folder = m_dir.filePath(QStringLiteral("logs")), .maxFileBytes = 150, .keptFiles = 3}));
    // Two lines of about 70 bytes come to some 140, and a third would pass 150. The eight lines
    // thus fall into the pairs 1-2, 3-4, 5-6 and 7-8. The three kept files include the current
    // one, so the pair 1-2 is dropped.
    for (int i = 1; i <= 8; ++i) {
        qCInfo(lcLogFileTest).noquote() << QStringLiteral("line %1").arg(i);
    }
    const auto numbers = [](const QStringList& lines) {
        QStringList seen;
        for (const QString& line : lines) {
            seen.append(line.section(u' ', -1));
        }
        return seen;
    };
    EXPECT_EQ(numbers(linesOf(logPath())), QStringList({"7", "8"}));
    EXPECT_EQ(numbers(linesOf(logPath("kds.log.1"))), QStringList({"5", "6"}));
    EXPECT_EQ(numbers(linesOf(logPath("kds.log.2"))), QStringList({"3", "4"}));
    EXPECT_FALSE(QFile::exists(logPath("kds.log.3")));
    for (const char* name : {"kds.log", "kds.log.1", "kds.log.2"}) {
        // The limit holds for each file, so a line that would go beyond it has to start a new file
        // instead of being added first.
        EXPECT_LE(QFile(logPath(name)).size(), 150) << name;
    }
}

TEST_F(LogFileTest, AFolderThatCannotBeMadeLeavesTheLogOnStandardErrorAlone) {
    // A plain file takes the name of the parent folder, so "logs/kds" cannot be made below it.
    QFile blocker(m_dir.filePath(QStringLiteral("logs")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const test::LogCapture earlier;
    EXPECT_FALSE(LogFile::install({.folder = m_dir.filePath(QStringLiteral("logs/kds"))}));
    qCInfo(lcLogFileTest) << "still logged";
    // Exactly one: a failed install must neither swallow messages nor pass them on twice.
    EXPECT_EQ(earlier.count(QStringLiteral("still logged")), 1);
    // Before the capture it hands on to goes.
    LogFile::uninstall();
}

TEST(DebugLogRules, TurnTheDisplaysDebugLinesOnByTheSetting) {
    struct Case {
        const char* setting;
        bool api;
        bool socket;
        bool socketConnection;
        bool frames;
    };
    // Naming a category also turns on those below it, so "kds.socket" brings the connection lines
    // along. The frames are the exception and need their own name, even with "1" or "all". Spaces
    // around names are ignored.
    const Case cases[] = {
        {"", false, false, false, false},
        {"0", false, false, false, false},
        {"1", true, true, true, false},
        {"all", true, true, true, false},
        {"kds.api", true, false, false, false},
        {" kds.socket , kds.api", true, true, true, false},
        {"kds.socket,kds.socket.frames", false, true, true, true},
        // Not a category name: nothing is turned on.
        {"*", false, false, false, false},
        {"kds.*", false, false, false, false},
        {"kds.api.debug=true\nkds.socket", false, false, false, false},
    };
    QLoggingCategory api("kds.api");
    QLoggingCategory socket("kds.socket");
    QLoggingCategory socketConnection("kds.socket.connection");
    QLoggingCategory frames("kds.socket.frames");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Each call replaces the rules set before, so the cases do not add up. Qt reads one rule
        // per line, which is why a setting with a newline in it must not be copied into the rules.
        QLoggingCategory::setFilterRules(debugLogRules(QString::fromLatin1(c.setting)));
        EXPECT_EQ(api.isDebugEnabled(), c.api);
        EXPECT_EQ(socket.isDebugEnabled(), c.socket);
        EXPECT_EQ(socketConnection.isDebugEnabled(), c.socketConnection);
        EXPECT_EQ(frames.isDebugEnabled(), c.frames);
        // Information and warnings are always written.
        EXPECT_TRUE(socket.isInfoEnabled());
        EXPECT_TRUE(frames.isWarningEnabled());
    }
    // An empty text clears the rules, which would otherwise stay in force for the tests that
    // follow.
    QLoggingCategory::setFilterRules(QString());
}

}  // namespace
}  // namespace kds
