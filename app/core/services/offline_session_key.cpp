#include "core/services/offline_session_key.h"

namespace kds {

QString OfflineSessionKey::normalizeUsername(const QString& userName) {
    return userName.trimmed().toLower();
}

std::optional<QString> OfflineSessionKey::of(const std::optional<QString>& userName,
                                             const std::optional<QString>& branchId) {
    if (!userName || !branchId) {
        return std::nullopt;
    }
    const QString user = normalizeUsername(*userName);
    const QString branch = branchId->trimmed();
    if (user.isEmpty() || branch.isEmpty()) {
        return std::nullopt;
    }
    return user + QLatin1Char('@') + branch;
}

}  // namespace kds
