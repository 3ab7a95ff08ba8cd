/*
 * Gives Qt's machine id as a string, trimmed first so that an id of blanks counts as none.
 */
#include "qt_device_identifier.h"

#include <QByteArray>
#include <QSysInfo>

namespace kds::plugins {

std::optional<std::string> QtDeviceIdentifier::deviceId() const {
    const QByteArray id = QSysInfo::machineUniqueId().trimmed();
    if (id.isEmpty()) {
        return std::nullopt;
    }
    return id.toStdString();
}

}  // namespace kds::plugins
