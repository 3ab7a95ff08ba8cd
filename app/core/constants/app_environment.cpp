#include "core/constants/app_environment.h"

namespace kds {

namespace {

std::string describeEnvironmentError(EnvironmentError::Kind kind, const QString& key)
{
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
    : std::runtime_error(describeEnvironmentError(kind, key))
    , m_kind(kind)
    , m_key(key)
{
}

std::shared_ptr<AppEnvironment> AppEnvironment::sharedInstance()
{
    static const auto instance = std::make_shared<AppEnvironment>();
    return instance;
}

void AppEnvironment::load(QHash<QString, QString> values)
{
    m_values = std::move(values);
    m_loaded = true;
}

QString AppEnvironment::require(const QString& key) const
{
    auto found = value(key);
    if (!found) {
        throw EnvironmentError(EnvironmentError::Kind::missingKey, key);
    }
    return *found;
}

std::optional<QString> AppEnvironment::value(const QString& key) const
{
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
