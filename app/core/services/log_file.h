#pragma once

// The developer log, kept in files in the data folder as well as on standard error: a
// display started at boot or by a service has no terminal, and whoever looks after it finds
// the log there. Each line carries its time (local, with the offset from UTC), its level
// and its category. The current file is "kds.log"; when it would grow past the size limit
// it becomes "kds.log.1", the older ones move up by one and the oldest is dropped.
//
// What is logged is the code's own business: no line carries a token, a password, a key or
// the channel signature (DESIGN.md, logging), so the file needs no filter of its own. But a
// message may quote what a server sent: in the file and on standard error alike, its
// control characters are written as escapes and a line break goes on indented, so that no
// text starts a line of its own or drives the terminal.
//
// Debug lines are off unless the environment setting KDS_LOG_DEBUG asks for them (see
// debugLogRules). The messages reach the file from any thread; a line is flushed as it is
// written, so a crash loses none.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace kds {

struct LogFileSettings {
    // Where kds.log and its older files are; made (owner-only) when missing.
    QString folder;
    qint64 maxFileBytes = 2 * 1024 * 1024;
    // kds.log and the older files kept beside it.
    int keptFiles = 5;
};

class LogFile {
public:
    static constexpr auto kFileName = "kds.log";
    // The environment setting for the debug lines.
    static constexpr auto kDebugSetting = "KDS_LOG_DEBUG";

    // Writes every message to the files from now on, besides handing it, escaped as in
    // the file, to the handler installed before. False, with a line on standard error,
    // when the folder or the file cannot be written; the display then logs to standard
    // error alone, escaped all the same. A second call replaces the files of the first.
    static bool install(const LogFileSettings& settings);
    // Stops writing to the files and puts back the handler found by install().
    static void uninstall();

    // One message as the file holds it: "time level category: text", every further line
    // of the text indented under it, its other control characters written as escapes.
    [[nodiscard]] static QByteArray formatLine(const QDateTime& when, QtMsgType type, const char* category,
                                               const QString& message);
};

// The logging rules for the value of KDS_LOG_DEBUG: unset, empty, "0" or "false" keeps
// every debug line of the display off; "1", "true" or "all" turns them on; otherwise a
// comma-separated list of categories (each with the ones under it, "kds.socket" holds
// "kds.socket.connection") turns those on. The socket's raw frames ("kds.socket.frames")
// are on only when named: they are every frame the server sends. QT_LOGGING_RULES, read by
// Qt after these, still decides over them.
[[nodiscard]] QString debugLogRules(const QString& setting);

}  // namespace kds
