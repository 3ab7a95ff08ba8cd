#pragma once

// Readable gtest output for Qt and project values.

#include "core/time/date_time.h"

#include <QByteArray>
#include <QString>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}
QT_END_NAMESPACE

namespace kds {
inline void PrintTo(const DateTime& time, std::ostream* out) {
    *out << time.toIsoString().toStdString();
}
inline void PrintTo(const ZonedDateTime& time, std::ostream* out) {
    *out << time.toIsoString().toStdString() << ' ' << time.zone().id().toStdString();
}
}  // namespace kds
