#pragma once

#include "core/time/date_time.h"

namespace kds::test {

// Makes DateTime read local times in the given zone for the life of this object.
// Only DateTime follows it; QDateTime keeps the process's zone (TZ=UTC in tests).
class ScopedLocalTimeZone {
public:
    explicit ScopedLocalTimeZone(const QByteArray& ianaId) { DateTime::setLocalTimeZoneOverride(QTimeZone(ianaId)); }
    ScopedLocalTimeZone(const ScopedLocalTimeZone&) = delete;
    ScopedLocalTimeZone& operator=(const ScopedLocalTimeZone&) = delete;
    ~ScopedLocalTimeZone() { DateTime::setLocalTimeZoneOverride(std::nullopt); }
};

}  // namespace kds::test
