/*
 * Runs the real DeviceIdService against fake preferences and a scripted platform source to pin
 * down which identifier it picks, when it writes and what it keeps. Stored text comes first, then
 * the platform's identifier, then a fresh version 4 UUID. Simple cases describe their inputs in a
 * Sources value and hand it to run(), which drives one getDeviceId() on a new service and reports
 * the result with the read and write counts. Cases that need repeated or overlapping calls, a
 * failing write or a stored value that is not text build the service by hand.
 */
#include "core/services/device_id_service.h"
#include "core/services/device_information_service.h"

#include "support/fake_preferences.h"
#include "support/gate.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kds {
namespace {

using test::FakePreferences;
using test::runTask;

// Taken from the service's own constant, so the tests seed and read the very entry the service
// uses, even after the key is renamed.
const QString kKey = QString::fromLatin1(DeviceIdService::kPreferenceKey);

class FakeDeviceIdentifier final : public engine::DeviceIdentifier {
public:
    explicit FakeDeviceIdentifier(std::optional<std::string> id) : m_id(std::move(id)) {}
    [[nodiscard]] std::optional<std::string> deviceId() const override {
        // Counted before the possible throw, so a failed lookup still shows up as a read. The
        // identifier is then returned as given, blanks included, which leaves the trimming to the
        // code being tested.
        ++reads;
        if (fail) {
            throw std::runtime_error("no machine id");
        }
        return m_id;
    }
    bool fail = false;
    mutable int reads = 0;

private:
    std::optional<std::string> m_id;
};

// The platform's identifier arrives when the test opens the gate.
class GatedDeviceInformation final : public DeviceInformationService {
public:
    // No identifier source is needed, because the override below answers in its place.
    GatedDeviceInformation() : DeviceInformationService(nullptr) {}
    QCoro::Task<std::optional<QString>> getDeviceId() override {
        // Counted before the wait, so a test can tell how many calls got this far while the gate
        // is still shut.
        ++calls;
        auto id = co_await answer.wait();
        co_return id;
    }
    test::Gate<std::optional<QString>> answer;
    int calls = 0;
};

std::optional<QString> storedText(const FakePreferences& preferences) {
    const auto value = preferences.storedValue(kKey);
    // A value of another kind, such as a bool, reads as no text, just like a missing entry.
    if (!value || !std::holds_alternative<QString>(*value)) {
        return std::nullopt;
    }
    return std::get<QString>(*value);
}

bool isVersion4Uuid(const QString& text) {
    const QUuid uuid(text);
    // QUuid also parses braces and upper case, so the text is compared with the form written back:
    // only lower case without braces passes.
    return !uuid.isNull() && uuid.version() == QUuid::Random && uuid.variant() == QUuid::DCE
           && uuid.toString(QUuid::WithoutBraces) == text;
}

// The outcome of a call that is expected to throw: its message, or none when it did not.
QCoro::Task<std::optional<std::string>> errorOf(DeviceIdService& service) {
    try {
        // The service is held by reference across this wait, so it has to outlive the task.
        auto id = co_await service.getDeviceId();
        static_cast<void>(id);
    } catch (const std::exception& error) {
        co_return std::string(error.what());
    }
    co_return std::nullopt;
}

// The defaults mean nothing stored and a plugin that knows no identifier; a case names only what
// differs from that.
struct Sources {
    std::optional<QString> stored = std::nullopt;
    bool pluginPresent = true;
    std::optional<std::string> platformId = std::nullopt;
    bool platformFails = false;
};

struct Outcome {
    QString id;
    std::optional<QString> storedAfter;
    int writes = 0;
    int platformReads = 0;
};

Outcome run(const Sources& sources) {
    auto preferences = std::make_shared<FakePreferences>();
    // Seeding does not count as a write, so a stored "device-7" that is used unchanged leaves
    // writes at 0.
    if (sources.stored) {
        preferences->seed(kKey, *sources.stored);
    }
    // Made even when the plugin is absent, so that its read count can still be reported at the
    // end.
    auto identifier = std::make_shared<FakeDeviceIdentifier>(sources.platformId);
    identifier->fail = sources.platformFails;
    const bool present = sources.pluginPresent;
    // Declared before the service, which receives a plain pointer to it, so that it is destroyed
    // after the service.
    DeviceInformationService information(
        [identifier, present] { return present ? std::shared_ptr<engine::DeviceIdentifier>(identifier) : nullptr; });
    DeviceIdService service(preferences, &information);
    const auto id = runTask(service.getDeviceId());
    return Outcome{id.value_or(QString()), storedText(*preferences), preferences->writeCount(), identifier->reads};
}

TEST(DeviceIdService, UsesTheStoredIdentifierTrimmed) {
    const Outcome plain = run({.stored = QStringLiteral("device-7"), .platformId = "machine-1"});
    EXPECT_EQ(plain.id, QStringLiteral("device-7"));
    EXPECT_EQ(plain.writes, 0);
    EXPECT_EQ(plain.platformReads, 0);

    const Outcome padded = run({.stored = QStringLiteral("  device-7\n"), .platformId = "machine-1"});
    EXPECT_EQ(padded.id, QStringLiteral("device-7"));
    EXPECT_EQ(padded.storedAfter, QStringLiteral("device-7"));
    // The trimmed text differs from what was stored, so it is written back once.
    EXPECT_EQ(padded.writes, 1);
}

TEST(DeviceIdService, FallsBackToThePlatformIdentifierAndStoresIt) {
    // Three blanks trim to nothing and count as no stored value, so both rounds end the same way.
    for (const auto& stored : {std::optional<QString>(), std::optional<QString>(QStringLiteral("   "))}) {
        const Outcome outcome = run({.stored = stored, .platformId = " machine-1 "});
        EXPECT_EQ(outcome.id, QStringLiteral("machine-1"));
        EXPECT_EQ(outcome.storedAfter, QStringLiteral("machine-1"));
        EXPECT_EQ(outcome.writes, 1);
    }
}

TEST(DeviceIdService, MakesAndStoresAVersion4UuidWhenThePlatformHasNone) {
    // The last case carries a usable identifier as well, to show that a throwing platform is
    // treated as one that has none, and that the exception does not reach the caller.
    const std::vector<Sources> cases = {
        {.platformId = std::nullopt},
        {.platformId = ""},
        {.platformId = "  \t"},
        {.pluginPresent = false},
        {.platformId = "machine-1", .platformFails = true},
    };
    for (const auto& sources : cases) {
        const Outcome outcome = run(sources);
        EXPECT_TRUE(isVersion4Uuid(outcome.id)) << outcome.id.toStdString();
        EXPECT_EQ(outcome.storedAfter, outcome.id);
    }
    // Each run has its own preferences, so equal results would mean the UUID is not freshly made.
    EXPECT_NE(run({.pluginPresent = false}).id, run({.pluginPresent = false}).id);
}

TEST(DeviceIdService, KeepsItsIdentifierForTheProcessAndAcrossRuns) {
    auto preferences = std::make_shared<FakePreferences>();
    DeviceInformationService noPlatform([] { return std::shared_ptr<engine::DeviceIdentifier>(); });

    DeviceIdService firstRun(preferences, &noPlatform);
    const auto first = runTask(firstRun.getDeviceId());
    ASSERT_TRUE(first);
    // Cached: a changed preference does not change the identifier during the process.
    preferences->seed(kKey, QStringLiteral("changed-behind-its-back"));
    EXPECT_EQ(runTask(firstRun.getDeviceId()), first);
    EXPECT_EQ(preferences->writeCount(), 1);

    // Puts back what the first run had written. The second service starts with an empty cache, so
    // it can only get this identifier from the preferences.
    preferences->seed(kKey, *first);
    DeviceIdService nextRun(preferences, &noPlatform);
    EXPECT_EQ(runTask(nextRun.getDeviceId()), first);
    EXPECT_EQ(preferences->writeCount(), 1);
}

TEST(DeviceIdService, AStoredValueOfAnotherKindIsReplaced) {
    auto preferences = std::make_shared<FakePreferences>();
    preferences->seed(kKey, true);
    auto identifier = std::make_shared<FakeDeviceIdentifier>("machine-1");
    DeviceInformationService information([identifier] { return identifier; });
    DeviceIdService service(preferences, &information);

    EXPECT_EQ(runTask(service.getDeviceId()), QStringLiteral("machine-1"));
    EXPECT_EQ(storedText(*preferences), QStringLiteral("machine-1"));
}

TEST(DeviceIdService, AFailedWriteRaisesAndIsRetriedNextTime) {
    auto preferences = std::make_shared<FakePreferences>();
    preferences->setFailWrites(true);
    auto identifier = std::make_shared<FakeDeviceIdentifier>("machine-1");
    DeviceInformationService information([identifier] { return identifier; });
    DeviceIdService service(preferences, &information);

    const auto error = runTask(errorOf(service));
    // The outer optional comes from runTask, the inner one from errorOf; an empty inner one means
    // that nothing was thrown.
    ASSERT_TRUE(error && *error);
    EXPECT_NE((*error)->find("could not be stored"), std::string::npos);
    // Had the identifier been cached despite the failed write, the next call would return it
    // without trying to store it again.
    EXPECT_FALSE(service.cachedDeviceId());

    preferences->setFailWrites(false);
    EXPECT_EQ(runTask(service.getDeviceId()), QStringLiteral("machine-1"));
    EXPECT_EQ(storedText(*preferences), QStringLiteral("machine-1"));
}

TEST(DeviceIdService, OverlappingFirstCallsShareOneIdentifier) {
    auto preferences = std::make_shared<FakePreferences>();
    GatedDeviceInformation information;
    DeviceIdService service(preferences, &information);

    std::optional<QString> first;
    std::optional<QString> second;
    // The references are parameters and not captures, so the coroutine's own frame holds them and
    // does not depend on the lambda object.
    const auto call = [](DeviceIdService& s, std::optional<QString>& into) -> QCoro::Task<void> {
        auto id = co_await s.getDeviceId();
        into = id;
    };
    auto firstCall = call(service, first);
    auto secondCall = call(service, second);
    // Both calls are now waiting at the gate, and the second has joined the first's lookup instead
    // of starting another.
    EXPECT_EQ(information.calls, 1);

    information.answer.open(std::nullopt);  // no platform identifier: a fresh UUID

    ASSERT_TRUE(first && second);
    // Two separate lookups would each have made a UUID of their own, and these would differ.
    EXPECT_EQ(*first, *second);
    EXPECT_TRUE(isVersion4Uuid(*first));
    EXPECT_EQ(storedText(*preferences), first);
    EXPECT_EQ(preferences->writeCount(), 1);
}

}  // namespace
}  // namespace kds
