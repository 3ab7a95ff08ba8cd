#pragma once

// A capture of what the code under test logs, for tests that check a log line is written
// (or is not).

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <mutex>

namespace kds::test {

// Collects every message logged while it lives (and still lets them through to stderr).
class LogCapture {
public:
    LogCapture() {
        const std::lock_guard lock(mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        const std::lock_guard lock(mutex());
        current() = nullptr;
    }

    [[nodiscard]] QStringList messages() const {
        const std::lock_guard lock(mutex());
        return m_messages;
    }
    [[nodiscard]] bool contains(const QString& part) const { return count(part) > 0; }
    // The messages that hold part.
    [[nodiscard]] qsizetype count(const QString& part) const {
        const auto all = messages();
        return std::count_if(all.cbegin(), all.cend(), [&](const QString& message) { return message.contains(part); });
    }

private:
    static std::mutex& mutex() {
        static std::mutex instance;
        return instance;
    }
    static LogCapture*& current() {
        static LogCapture* instance = nullptr;
        return instance;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        QtMessageHandler previous = nullptr;
        {
            const std::lock_guard lock(mutex());
            if (current()) {
                current()->m_messages.append(message);
                previous = current()->m_previous;
            }
        }
        if (previous) {
            previous(type, context, message);
        }
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
};

}  // namespace kds::test
