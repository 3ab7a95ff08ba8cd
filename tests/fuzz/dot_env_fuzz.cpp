// The environment file is read at every start from the installed assets, which an IT
// person edits by hand: whatever the bytes, reading gives settings whose keys are
// non-empty single-line names without '=' and whose values hold no line break.

#include "core/constants/app_environment.h"
#include "core/constants/dot_env.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kds::fuzz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QHash<QString, QString> values = kds::DotEnv::parse(kds::fuzz::bytesOf(data, size));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString& key = it.key();
        if (key.isEmpty() || key.contains(u'=') || key.contains(u'\n') || key != key.trimmed()) {
            kds::fuzz::fail("a key of the environment file is malformed");
        }
        if (it.value().contains(u'\n')) {
            kds::fuzz::fail("a value of the environment file spans lines");
        }
    }
    // The start-up check of the addresses takes whatever was read.
    if (const auto checked = kds::AppEnvironment::checked(values, QStringLiteral(".env"))) {
        for (const char* key : {kds::AppEnvironment::kProductionUrl, kds::AppEnvironment::kProductionWebsocketUrl}) {
            if (checked->value(QString::fromLatin1(key)).isEmpty()) {
                kds::fuzz::fail("a checked environment lacks a server address");
            }
        }
    }
    kds::AppEnvironment environment(values);
    (void)environment.deviceApp();
    (void)environment.deviceType();
    return 0;
}
