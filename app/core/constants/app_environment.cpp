/*
 * Checks the settings read from an environment file and then serves them by key. checked() first
 * reads the switch that allows plain transport, then applies three address rules, rewriting
 * addresses into their expected form and stopping at the first error. load() stores a map, which
 * require() and value() read; both throw until it has run. load() checks nothing itself, so a
 * caller passes the file's values through checked() first.
 */
#include "core/constants/app_environment.h"

#include <QHostAddress>
#include <QUrl>

namespace kds {

namespace {

// How an address is written back once checked.
enum class AddressForm {
    // The REST base, under which the endpoints are joined: its path ends in '/'.
    base,
    // The socket's address: no closing '/'.
    socket,
    // Kept as the file wrote it (trimmed): its reader takes it apart itself.
    asGiven,
};

// One address setting: the schemes it accepts, how the result is written and the wording of its
// errors. The rules below fill it by position, so a change in the field order must be carried into
// each of them. A rule that leaves out the last two fields is required and refuses a user name.
struct AddressRule {
    const char* key;
    // Both schemes are written in lower case, because the address's scheme is lowered before it is
    // compared with them.
    const char* secure;
    const char* plain;
    // Shown in error texts only, never used as a default.
    const char* example;
    AddressForm form;
    // What would cross the network readable over the plain scheme.
    const char* exposes;
    // Empty means the service is not used.
    bool optional = false;
    // The address may carry a key as its user name.
    bool keyAllowed = false;
};

constexpr AddressRule kRestAddress{
    AppEnvironment::kProductionUrl,        "https",           "http",
    "https://backoffice.example.com/api/", AddressForm::base, "the password and the tokens"};
constexpr AddressRule kSocketAddress{AppEnvironment::kProductionWebsocketUrl,
                                     "wss",
                                     "ws",
                                     "wss://realtime.example.com/app/KEY?protocol=7",
                                     AddressForm::socket,
                                     "the password and the tokens"};
// The one rule that sets both flags: the setting may be left empty, and the KEY before the '@' is
// allowed.
constexpr AddressRule kReportAddress{AppEnvironment::kSentryUrl,
                                     "https",
                                     "http",
                                     "https://KEY@errors.example.com/PROJECT",
                                     AddressForm::asGiven,
                                     "the error reports, their key and this device's id",
                                     true,
                                     true};

// The local back office and a server on the same machine: nothing crosses a network.
bool isLoopbackHost(const QString& host) {
    // The name needs its own test, since QHostAddress reads only numeric addresses and looks
    // nothing up.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    // Any other host name gives a null address here and so counts as another machine, even if it
    // would resolve to this one.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The address under rule, checked and written as it is meant (empty for an optional one
// not set); the error names the key.
std::expected<QString, QString> checkedAddress(const QHash<QString, QString>& values, const AddressRule& rule,
                                               bool allowInsecure, const QString& file) {
    const QString key = QString::fromLatin1(rule.key);
    // A line with only spaces after the '=' is handled like a missing key.
    const QString value = values.value(key).trimmed();
    if (value.isEmpty()) {
        if (rule.optional) {
            return QString();
        }
        return std::unexpected(QStringLiteral("The environment file %1 has no %2. Add a line such as %2=%3")
                                   .arg(file, key, QString::fromLatin1(rule.example)));
    }
    // Strict parsing makes a malformed address invalid, where the default mode would try to repair
    // it.
    QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QLatin1String(rule.secure);
    // Faults of shape share one message. User information is refused unless the rule allows a key,
    // and a fragment is refused under every rule.
    if (!url.isValid() || (!secure && scheme != QLatin1String(rule.plain)) || url.host().isEmpty()
        || (!rule.keyAllowed && !url.userInfo().isEmpty()) || url.hasFragment()) {
        return std::unexpected(
            QStringLiteral("%1 in the environment file %2 is not a %3:// or %4:// address with a host, such as %5%6")
                .arg(key, file, QString::fromLatin1(rule.secure), QString::fromLatin1(rule.plain),
                     QString::fromLatin1(rule.example),
                     rule.optional ? QStringLiteral(" (or empty for none)") : QString()));
    }
    // A plain address passes in two cases: the file allows it, or the host is this machine. With
    // the switch off, http to localhost is accepted and http to any other named host is refused.
    if (!secure && !allowInsecure && !isLoopbackHost(url.host())) {
        return std::unexpected(
            QStringLiteral("%1 in the environment file %2 is a %3:// address of another machine: %4 would cross "
                           "the network unencrypted. Use %5://, or add the line %6=true to the file to allow it")
                .arg(key, file, QString::fromLatin1(rule.plain), QString::fromLatin1(rule.exposes),
                     QString::fromLatin1(rule.secure), QString::fromLatin1(AppEnvironment::kAllowInsecureTransport)));
    }
    switch (rule.form) {
    case AddressForm::base: {
        // The endpoints are joined under it, so its path ends in '/' and it has no query.
        if (url.hasQuery()) {
            return std::unexpected(
                QStringLiteral("%1 in the environment file %2 must not have a query ('?')").arg(key, file));
        }
        // Paths are taken and put back encoded, so that an escaped character stays escaped.
        const QString path = url.path(QUrl::FullyEncoded);
        // A path of "/api" becomes "/api/", an empty one becomes "/", and "/api/" stays as it is.
        if (!path.endsWith(u'/')) {
            // The mode matters: setPath by default takes its text as already decoded, and would
            // turn an escaped "%20" into "%2520".
            url.setPath(path + u'/', QUrl::TolerantMode);
        }
        break;
    }
    case AddressForm::socket: {
        QString path = url.path(QUrl::FullyEncoded);
        // Strips every closing slash but keeps a lone "/": "/app/KEY//" becomes "/app/KEY". Only
        // the path is changed, so a query such as "?protocol=7" survives.
        while (path.size() > 1 && path.endsWith(u'/')) {
            path.chop(1);
        }
        url.setPath(path, QUrl::TolerantMode);
        break;
    }
    case AddressForm::asGiven:
        return value;
    }
    return url.toString(QUrl::FullyEncoded);
}

// Absent, empty and "false" all mean no, and letter case is ignored. Other text, such as "yes" or
// "1", is an error and not a silent no.
std::expected<bool, QString> allowsInsecureTransport(const QHash<QString, QString>& values, const QString& file) {
    const QString key = QString::fromLatin1(AppEnvironment::kAllowInsecureTransport);
    const QString value = values.value(key).trimmed();
    if (value.isEmpty() || value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    return std::unexpected(QStringLiteral("%1 in the environment file %2 must be true or false").arg(key, file));
}

// A free function working on its arguments alone, because it runs while the exception's base class
// is being built, before m_kind and m_key are set.
std::string describeEnvironmentError(EnvironmentError::Kind kind, const QString& key) {
    switch (kind) {
    case EnvironmentError::Kind::notInitialized:
        return "The environment file has not been loaded (reading " + key.toStdString() + ")";
    case EnvironmentError::Kind::missingKey:
        break;
    }
    return "The environment file has no value for " + key.toStdString();
}

}  // namespace

EnvironmentError::EnvironmentError(Kind kind, const QString& key)
    : std::runtime_error(describeEnvironmentError(kind, key)), m_kind(kind), m_key(key) {}

std::shared_ptr<AppEnvironment> AppEnvironment::sharedInstance() {
    // The static keeps a reference of its own, so the object survives even when every caller has
    // dropped theirs.
    static const auto instance = std::make_shared<AppEnvironment>();
    return instance;
}

// Works on its own copy of the values, so after an error the caller receives only the text and no
// half-rewritten map.
std::expected<QHash<QString, QString>, QString> AppEnvironment::checked(QHash<QString, QString> values,
                                                                        const QString& file) {
    const auto allowInsecure = allowsInsecureTransport(values, file);
    if (!allowInsecure) {
        return std::unexpected(allowInsecure.error());
    }
    // With two bad addresses in the file, only the first in this order is reported; the other
    // shows once that one is corrected.
    for (const AddressRule* rule : {&kRestAddress, &kSocketAddress, &kReportAddress}) {
        auto address = checkedAddress(values, *rule, *allowInsecure, file);
        if (!address) {
            return std::unexpected(address.error());
        }
        // An empty result comes only from an optional address that is not set; its entry, or the
        // lack of one, is then left as it was.
        if (!address->isEmpty()) {
            values.insert(QString::fromLatin1(rule->key), *address);
        }
    }
    return values;
}

// Replaces the whole map, so keys of an earlier load do not linger. Even an empty map counts as
// loaded.
void AppEnvironment::load(QHash<QString, QString> values) {
    m_values = std::move(values);
    m_loaded = true;
}

// Only an absent key throws missingKey; one present with empty text is returned as it is. Before
// load(), the notInitialized error from value() passes through.
QString AppEnvironment::require(const QString& key) const {
    auto found = value(key);
    if (!found) {
        throw EnvironmentError(EnvironmentError::Kind::missingKey, key);
    }
    return *found;
}

std::optional<QString> AppEnvironment::value(const QString& key) const {
    // Reading too early is an error of order and throws, so it cannot be mistaken for the nullopt
    // of a key that the file does not set.
    if (!m_loaded) {
        throw EnvironmentError(EnvironmentError::Kind::notInitialized, key);
    }
    const auto found = m_values.constFind(key);
    if (found == m_values.cend()) {
        return std::nullopt;
    }
    return *found;
}

}  // namespace kds
