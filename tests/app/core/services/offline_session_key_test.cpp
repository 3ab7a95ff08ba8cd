#include "core/services/offline_session_key.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

TEST(OfflineSessionKeyTest, KeyOfUserAndBranch) {
    struct Case {
        const char* name;
        std::optional<QString> userName;
        std::optional<QString> branchId;
        std::optional<QString> key;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("anna"), QStringLiteral("12"), QStringLiteral("anna@12")},
        {"blanks and capitals", QStringLiteral("  Anna.K\t"), QStringLiteral(" 12 "), QStringLiteral("anna.k@12")},
        {"branch keeps its case", QStringLiteral("anna"), QStringLiteral(" Main-B "), QStringLiteral("anna@Main-B")},
        {"no user", std::nullopt, QStringLiteral("12"), std::nullopt},
        {"no branch", QStringLiteral("anna"), std::nullopt, std::nullopt},
        {"empty user", QString(), QStringLiteral("12"), std::nullopt},
        {"blank user", QStringLiteral("  \t"), QStringLiteral("12"), std::nullopt},
        {"empty branch", QStringLiteral("anna"), QString(), std::nullopt},
        {"blank branch", QStringLiteral("anna"), QStringLiteral("   "), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OfflineSessionKey::of(c.userName, c.branchId), c.key) << c.name;
    }
    EXPECT_EQ(OfflineSessionKey::normalizeUsername(QStringLiteral(" ANNA ")), QStringLiteral("anna"));
}

}  // namespace
}  // namespace kds
