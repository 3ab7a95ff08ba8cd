#pragma once

// The key of a signed-in session on this device: which user at which branch. It scopes
// the requests the offline queue keeps (only the signed-in session's requests are sent)
// and names the sessions saved for offline sign-in.
//
//     OfflineSessionKey::of(u" Anna.K "_s, u" 12 "_s)   // "anna.k@12"
//     OfflineSessionKey::of(u"anna"_s, std::nullopt)    // none: no branch, no session

#include <QString>

#include <optional>

namespace kds {

struct OfflineSessionKey {
    OfflineSessionKey() = delete;

    // Trimmed, then lower-cased: the same person typing " Anna" or "anna" is one user.
    [[nodiscard]] static QString normalizeUsername(const QString& userName);

    // The normalised user name, "@" and the trimmed branch id; none when either is missing
    // or comes out empty.
    [[nodiscard]] static std::optional<QString> of(const std::optional<QString>& userName,
                                                   const std::optional<QString>& branchId);
};

}  // namespace kds
