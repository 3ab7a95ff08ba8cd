#pragma once

// The values of the environment file (".env" among the app's assets): server addresses
// and the names the device sends about itself. Start-up loads the file and hands its
// values to load(); everything else reads them from here.

#include <QHash>
#include <QString>

#include <expected>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kds {

// Reading the environment before it was loaded, or a required key the loaded file lacks.
// The message names the key, never a value.
class EnvironmentError : public std::runtime_error {
public:
    enum class Kind { notInitialized, missingKey };

    EnvironmentError(Kind kind, const QString& key);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& key() const { return m_key; }

private:
    Kind m_kind;
    QString m_key;
};

class AppEnvironment {
public:
    static constexpr const char* kProductionUrl = "PRODUCTION_URL";
    static constexpr const char* kProductionWebsocketUrl = "PRODUCTION_WEBSOCKET_URL";
    static constexpr const char* kDeviceApp = "DEVICE_APP";
    static constexpr const char* kDeviceType = "DEVICE_TYPE";
    // Where error reports go; empty or missing for none.
    static constexpr const char* kSentryUrl = "SENTRY_URL";
    // "true" lets an http:// or ws:// address reach another machine.
    static constexpr const char* kAllowInsecureTransport = "ALLOW_INSECURE_TRANSPORT";

    // The values of the file shown as file, checked before anything calls the server:
    // both server addresses present and well formed (http or https, ws or wss, with a
    // host), and plain http or ws only to this machine unless ALLOW_INSECURE_TRANSPORT
    // is "true", since the password, the tokens and the channel signature would cross
    // the kitchen's network readable. The error-report address, when set, is held to the
    // same rule (http or https, with a host, plain only so): the reports carry their key
    // and the device's id, which is also the tail of its private channel's name. The REST
    // address is given its closing '/' (the endpoints are joined under it) and the socket
    // address loses one; the report address is kept as written. The error is a sentence
    // for the start-up screen naming the file and the key, never a value.
    [[nodiscard]] static std::expected<QHash<QString, QString>, QString> checked(QHash<QString, QString> values,
                                                                                 const QString& file);

    // Not loaded: every required read throws notInitialized.
    AppEnvironment() = default;
    explicit AppEnvironment(QHash<QString, QString> values) { load(std::move(values)); }

    // The process-wide environment that start-up fills.
    [[nodiscard]] static std::shared_ptr<AppEnvironment> sharedInstance();

    // Takes the file's values, replacing any loaded before.
    void load(QHash<QString, QString> values);
    [[nodiscard]] bool isLoaded() const { return m_loaded; }

    // The value of key; throws EnvironmentError when not loaded or when the key is missing.
    [[nodiscard]] QString require(const QString& key) const;
    // The value of key, none when the key is missing; throws when not loaded.
    [[nodiscard]] std::optional<QString> value(const QString& key) const;

    [[nodiscard]] QString productionUrl() const { return require(QString::fromLatin1(kProductionUrl)); }
    [[nodiscard]] QString productionWebsocketUrl() const {
        return require(QString::fromLatin1(kProductionWebsocketUrl));
    }
    [[nodiscard]] std::optional<QString> deviceApp() const { return value(QString::fromLatin1(kDeviceApp)); }
    [[nodiscard]] std::optional<QString> deviceType() const { return value(QString::fromLatin1(kDeviceType)); }

private:
    QHash<QString, QString> m_values;
    bool m_loaded = false;
};

}  // namespace kds
