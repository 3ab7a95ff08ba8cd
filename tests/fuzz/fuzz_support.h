#pragma once

// What every fuzz target shares: a quiet log (a warning per rejected input would cost more
// than the input itself; a target that checks the log turns it back on) and a local zone
// with daylight-saving changes, so that the readers' local times meet skipped and repeated
// hours. Called from LLVMFuzzerInitialize.

#include <QByteArrayView>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kds::fuzz {

inline void silentMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

inline void initialize() {
    setenv("TZ", "Australia/Sydney", 1);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    qInstallMessageHandler(silentMessages);
}

inline QByteArrayView bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A property the target checks broke: abort, so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

}  // namespace kds::fuzz
