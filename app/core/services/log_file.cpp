#include "core/services/log_file.h"

#include "core/services/sqlite_database.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>

namespace kds {

namespace {

constexpr auto kSocketFramesCategory = "kds.socket.frames";

const char* levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "info";
}

// Text as it may stand in a log line: a message often carries what a server sent, which
// must neither start a line of its own (a forged entry) nor reach the terminal as a
// control sequence. A line break (LF, or CR LF) goes on indented under the entry's first
// line; every other control character, a lone CR and ESC among them, is written as an
// escape ("\x1b", "\u009b"), as are the characters that end a line or turn the text's
// direction in some viewers. The tab is kept.
QString loggedText(const QString& message) {
    QString text;
    text.reserve(message.size());
    const auto escape = [&text](char16_t c) {
        text += c < 0x100 && (c < 0x20 || c == 0x7f) ? QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'))
                                                     : QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
    };
    for (qsizetype i = 0; i < message.size(); ++i) {
        const char16_t c = message.at(i).unicode();
        if (c == u'\n') {
            text += QLatin1String("\n    ");
        } else if (c == u'\r' && i + 1 < message.size() && message.at(i + 1) == u'\n') {
            // The LF that follows breaks the line.
        } else if (c == u'\t') {
            text += QChar(c);
        } else if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 || (c >= 0x202a && c <= 0x202e)
                   || (c >= 0x2066 && c <= 0x2069)) {
            escape(c);
        } else {
            text += QChar(c);
        }
    }
    return text;
}

// The file's line of a message already made loggedText.
QByteArray lineOf(const QDateTime& when, QtMsgType type, const char* category, const QString& text) {
    QByteArray line = when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODateWithMs).toUtf8();
    line += ' ';
    line += levelName(type);
    line += ' ';
    line += category != nullptr ? category : "default";
    line += ": ";
    line += text.toUtf8();
    line += '\n';
    return line;
}

// The open file and its older ones. Every member is touched under the mutex only.
class LogSink {
public:
    explicit LogSink(LogFileSettings settings) : m_settings(std::move(settings)) {}

    // Makes the folder and opens the current file; the reason when it cannot.
    QString open() {
        try {
            createPrivateFolder(m_settings.folder);
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        m_file.setFileName(pathOf(0));
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            return m_file.errorString();
        }
        return {};
    }

    void write(const QByteArray& line) {
        if (!m_file.isOpen()) {
            return;
        }
        if (m_file.size() > 0 && m_file.size() + line.size() > m_settings.maxFileBytes) {
            rotate();
            if (!m_file.isOpen()) {
                return;
            }
        }
        if (m_file.write(line) != line.size() || !m_file.flush()) {
            giveUp(m_file.errorString());
        }
    }

private:
    [[nodiscard]] QString pathOf(int age) const {
        const QString name = QString::fromLatin1(LogFile::kFileName);
        return QDir(m_settings.folder).filePath(age == 0 ? name : name + u'.' + QString::number(age));
    }

    void rotate() {
        m_file.close();
        QFile::remove(pathOf(m_settings.keptFiles - 1));
        for (int age = m_settings.keptFiles - 2; age >= 0; --age) {
            QFile::rename(pathOf(age), pathOf(age + 1));
        }
        m_file.setFileName(pathOf(0));
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            giveUp(m_file.errorString());
        }
    }

    // A disk that filled up, or a folder taken away: the rest of the run logs to standard
    // error alone, which says so once.
    void giveUp(const QString& why) {
        m_file.close();
        std::fprintf(stderr, "kds: the log file %s cannot be written (%s); logging to standard error only\n",
                     qPrintable(QDir::toNativeSeparators(pathOf(0))), qPrintable(why));
    }

    LogFileSettings m_settings;
    QFile m_file;
};

struct LogState {
    std::mutex mutex;
    std::unique_ptr<LogSink> sink;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

// Never destroyed: Qt may still log while the process's statics are torn down.
LogState& logState() {
    static auto* const state = new LogState;
    return *state;
}

// A message logged while a message is being written (by the file itself) goes to standard
// error only, and never waits for the lock its own thread holds.
thread_local bool writingMessage = false;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& rawMessage) {
    // Standard error gets the same text as the file.
    const QString message = loggedText(rawMessage);
    LogState& state = logState();
    QtMessageHandler previous = nullptr;
    if (!writingMessage) {
        writingMessage = true;
        const QByteArray line = lineOf(QDateTime::currentDateTime(), type, context.category, message);
        {
            const std::lock_guard lock(state.mutex);
            if (state.sink) {
                state.sink->write(line);
            }
            previous = state.previous;
        }
        writingMessage = false;
    } else {
        previous = state.previous;
    }
    if (previous) {
        previous(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

}  // namespace

bool LogFile::install(const LogFileSettings& settings) {
    auto sink = std::make_unique<LogSink>(settings);
    const QString failure = sink->open();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "kds: no log file in %s (%s); logging to standard error only\n",
                     qPrintable(QDir::toNativeSeparators(settings.folder)), qPrintable(failure));
    }
    LogState& state = logState();
    const std::lock_guard lock(state.mutex);
    if (failure.isEmpty()) {
        state.sink = std::move(sink);
    }
    // Without a file too: standard error gets its lines escaped all the same.
    if (!state.installed) {
        state.previous = qInstallMessageHandler(&handleMessage);
        state.installed = true;
    }
    return failure.isEmpty();
}

void LogFile::uninstall() {
    LogState& state = logState();
    const std::lock_guard lock(state.mutex);
    if (state.installed) {
        qInstallMessageHandler(state.previous);
        state.installed = false;
    }
    state.sink.reset();
    state.previous = nullptr;
}

QByteArray LogFile::formatLine(const QDateTime& when, QtMsgType type, const char* category, const QString& message) {
    return lineOf(when, type, category, loggedText(message));
}

QString debugLogRules(const QString& setting) {
    // The display's own categories are all "kds." ones.
    QStringList rules{QStringLiteral("kds.*.debug=false")};
    const QString value = setting.trimmed();
    const QString lower = value.toLower();
    if (value.isEmpty() || lower == QLatin1String("0") || lower == QLatin1String("false")) {
        return rules.join(u'\n');
    }
    if (lower == QLatin1String("1") || lower == QLatin1String("true") || lower == QLatin1String("all")) {
        rules.append(QStringLiteral("kds.*.debug=true"));
        rules.append(QStringLiteral("%1.debug=false").arg(QLatin1String(kSocketFramesCategory)));
        return rules.join(u'\n');
    }
    bool framesNamed = false;
    for (const QString& part : value.split(u',', Qt::SkipEmptyParts)) {
        const QString category = part.trimmed();
        // A name only: a '*' or a rule of its own could widen what is turned on.
        if (category.isEmpty() || category.contains(u'*') || category.contains(u'=') || category.contains(u'\n')) {
            continue;
        }
        framesNamed = framesNamed || category == QLatin1String(kSocketFramesCategory);
        rules.append(category + QStringLiteral(".debug=true"));
        rules.append(category + QStringLiteral(".*.debug=true"));
    }
    if (!framesNamed) {
        rules.append(QStringLiteral("%1.debug=false").arg(QLatin1String(kSocketFramesCategory)));
    }
    return rules.join(u'\n');
}

}  // namespace kds
