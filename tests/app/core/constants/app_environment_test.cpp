/*
 * Checks how AppEnvironment::checked judges and normalizes the two server addresses. Both tests
 * build their settings through withAddresses and walk a table of cases. The first expects a
 * refusal whose text names the file, the key and the reason. The second expects success and
 * compares the stored addresses exactly, so it fixes the normalized form as well as the
 * acceptance.
 */
#include "core/constants/app_environment.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

// Passed along with ready-made values; the tests look for it in the error texts.
const QString kFile = QStringLiteral("/opt/kds/data/app_assets/.env");

// A null string leaves its key out, while an empty or blank one is inserted. That is how the cases
// tell a missing address ({}) from one that is present but blank ("  "). By default the insecure
// flag is left out.
QHash<QString, QString> withAddresses(const QString& rest, const QString& socket, const QString& allowInsecure = {}) {
    QHash<QString, QString> values{{"DEVICE_APP", "kds"}};
    if (!rest.isNull()) {
        values.insert("PRODUCTION_URL", rest);
    }
    if (!socket.isNull()) {
        values.insert("PRODUCTION_WEBSOCKET_URL", socket);
    }
    if (!allowInsecure.isNull()) {
        values.insert("ALLOW_INSECURE_TRANSPORT", allowInsecure);
    }
    return values;
}

TEST(AppEnvironmentCheck, RefusesAMissingMalformedOrPlaintextAddressNamingTheKey) {
    // A good pair that the cases below start from: each replaces or drops one address, so the
    // refusal can be traced to that one, and the last also sets the flag to a word that is not
    // accepted.
    const QString rest = QStringLiteral("https://backoffice.example.com/api/");
    const QString socket = QStringLiteral("wss://realtime.example.com/app/key?protocol=7");
    struct Case {
        const char* what;
        QHash<QString, QString> values;
        const char* key;
        const char* says;
    };
    // For plain http or ws the text must name both the address key and the setting that would
    // allow it. In the last case the flag itself is refused: "yes" is neither true nor false.
    const Case cases[] = {
        {"no REST address", withAddresses({}, socket), "PRODUCTION_URL", "has no PRODUCTION_URL"},
        {"an empty REST address", withAddresses("  ", socket), "PRODUCTION_URL", "has no PRODUCTION_URL"},
        {"no socket address", withAddresses(rest, {}), "PRODUCTION_WEBSOCKET_URL", "has no PRODUCTION_WEBSOCKET_URL"},
        {"no scheme", withAddresses("backoffice.example.com/api/", socket), "PRODUCTION_URL", "is not a https://"},
        {"a socket scheme for REST", withAddresses("wss://backoffice.example.com/", socket), "PRODUCTION_URL",
         "is not a https://"},
        {"a REST scheme for the socket", withAddresses(rest, "https://realtime.example.com/app/key"),
         "PRODUCTION_WEBSOCKET_URL", "is not a wss://"},
        {"no host", withAddresses("https:///api/", socket), "PRODUCTION_URL", "is not a https://"},
        {"a blank inside", withAddresses("https://back office/api/", socket), "PRODUCTION_URL", "is not a https://"},
        {"a query on the base", withAddresses("https://backoffice.example.com/api/?x=1", socket), "PRODUCTION_URL",
         "must not have a query"},
        {"plain http to another machine", withAddresses("http://192.168.1.20:8080/api/", socket), "PRODUCTION_URL",
         "ALLOW_INSECURE_TRANSPORT=true"},
        {"plain ws to another machine", withAddresses(rest, "ws://realtime.example.com/app/key"),
         "PRODUCTION_WEBSOCKET_URL", "ALLOW_INSECURE_TRANSPORT=true"},
        {"plain http allowed by a word that is not true", withAddresses("http://10.0.0.5/api/", socket, "yes"),
         "ALLOW_INSECURE_TRANSPORT", "must be true or false"},
    };
    for (const Case& c : cases) {
        // Names the failing case in the output, as the cases share the same assertions.
        SCOPED_TRACE(c.what);
        const auto checked = AppEnvironment::checked(c.values, kFile);
        // Stops the test here when a value came back, because error() may be read only when there
        // is none.
        ASSERT_FALSE(checked.has_value());
        EXPECT_TRUE(checked.error().contains(kFile)) << checked.error().toStdString();
        EXPECT_TRUE(checked.error().contains(QLatin1String(c.key))) << checked.error().toStdString();
        EXPECT_TRUE(checked.error().contains(QLatin1String(c.says))) << checked.error().toStdString();
    }
}

TEST(AppEnvironmentCheck, TakesAddressesAsTheyAreMeant) {
    // Here rest and socket are the expected results, not the input.
    struct Case {
        QHash<QString, QString> values;
        const char* rest;
        const char* socket;
    };
    // The two addresses are normalized in opposite ways: the REST base gains a final '/', so
    // ".../api" becomes ".../api/", while the socket path loses one, so "key/?protocol=7" becomes
    // "key?protocol=7". Outer blanks go and the scheme becomes lower case. The flag is read
    // without regard to case, as "TRUE" shows.
    const Case cases[] = {
        // The endpoints are joined under the base, which a person may write without its '/'.
        {withAddresses("https://backoffice.example.com/api", "wss://realtime.example.com/app/key/?protocol=7"),
         "https://backoffice.example.com/api/", "wss://realtime.example.com/app/key?protocol=7"},
        {withAddresses(" HTTPS://backoffice.example.com ", "WSS://realtime.example.com/app/key"),
         "https://backoffice.example.com/", "wss://realtime.example.com/app/key"},
        // What the file encoded stays encoded.
        {withAddresses("https://backoffice.example.com/a%2Bb", "wss://realtime.example.com/app/k%2B1/?auth=%2B%26"),
         "https://backoffice.example.com/a%2Bb/", "wss://realtime.example.com/app/k%2B1?auth=%2B%26"},
        // Plain addresses of this machine, as the local back office has.
        {withAddresses("http://127.0.0.1:8080/", "ws://127.0.0.1:8080/app/key?protocol=7"), "http://127.0.0.1:8080/",
         "ws://127.0.0.1:8080/app/key?protocol=7"},
        {withAddresses("http://localhost/api/", "ws://[::1]:6001/app/key"), "http://localhost/api/",
         "ws://[::1]:6001/app/key"},
        // Plain addresses of another machine, allowed in so many words.
        {withAddresses("http://10.0.0.5/api/", "ws://10.0.0.5:6001/app/key", "TRUE"), "http://10.0.0.5/api/",
         "ws://10.0.0.5:6001/app/key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        const auto checked = AppEnvironment::checked(c.values, kFile);
        // Reading value() from a refused result would be undefined, so the test ends here and
        // prints the reason.
        ASSERT_TRUE(checked.has_value()) << checked.error().toStdString();
        EXPECT_EQ(checked->value("PRODUCTION_URL"), QLatin1String(c.rest));
        EXPECT_EQ(checked->value("PRODUCTION_WEBSOCKET_URL"), QLatin1String(c.socket));
        // A setting that is not an address comes through unchanged.
        EXPECT_EQ(checked->value("DEVICE_APP"), "kds");
    }
}

}  // namespace
}  // namespace kds
