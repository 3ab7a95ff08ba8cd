#include "core/services/queued_request.h"

#include "core/interceptors/http_client.h"

#include <QUuid>

#include <limits>
#include <string_view>
#include <utility>

namespace kds {

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::queued_request {

QString quoted(const QString& label) {
    return QLatin1Char('"') + label + QLatin1Char('"');
}

// Compact JSON of an object, or "{}" for anything that is not one.
QByteArray normalizedBody(const QByteArray& body) {
    const auto document = parseJson(QByteArrayView(body));
    if (!document || !document->root().is_object()) {
        return QByteArrayLiteral("{}");
    }
    JsonWriter writer;
    writer.value(document->root());
    return writer.toByteArray();
}

std::optional<QString> textField(const JsonValue& record, std::string_view key) {
    const auto field = jsonField(record, key);
    return field ? asString(*field) : std::nullopt;
}

}  // namespace detail::queued_request

QueuedRequest::QueuedRequest(QString endpoint, QByteArray body, QString label, QueuedMoment queuedAt,
                             QueuedRequestOptions options)
    : m_id(options.id ? std::move(*options.id) : QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_endpoint(std::move(endpoint)),
      m_method(options.method),
      m_body(detail::queued_request::normalizedBody(body)),
      m_label(std::move(label)),
      m_queuedAt(queuedAt.at.toLocal()),
      m_runStampMs(queuedAt.runStampMs),
      m_attempts(options.attempts),
      m_scope(std::move(options.scope)) {}

QueuedRequest::QueuedRequest(QString endpoint, QByteArray body, QString label, const Clock& clock,
                             QueuedRequestOptions options)
    : QueuedRequest(std::move(endpoint), std::move(body), std::move(label), QueuedMoment::now(clock),
                    std::move(options)) {}

QueuedRequest QueuedRequest::withAttempts(int attempts) const {
    QueuedRequest copy = *this;
    copy.m_attempts = attempts;
    return copy;
}

QueuedRequest QueuedRequest::withScope(std::optional<QString> scope) const {
    QueuedRequest copy = *this;
    copy.m_scope = std::move(scope);
    return copy;
}

QString QueuedRequest::summary() const {
    return detail::queued_request::quoted(m_label) + QStringLiteral(" \u2192 ") + enumName(m_method).toUpper()
           + QLatin1Char(' ') + m_endpoint + QLatin1Char(' ') + QString::fromUtf8(m_body);
}

void QueuedRequest::writeMap(JsonWriter& writer) const {
    writer.startObject();
    writer.field("id", m_id);
    writer.field("endpoint", m_endpoint);
    writer.field("method", enumName(m_method));
    writer.key("body");
    writer.rawValue(std::string_view(m_body.constData(), static_cast<std::size_t>(m_body.size())));
    writer.field("label", m_label);
    writer.field("queued_at", m_queuedAt.toLocal().toIsoString());
    writer.field("attempts", m_attempts);
    writer.field("scope", m_scope);
    writer.endObject();
}

QByteArray QueuedRequest::toMap() const {
    JsonWriter writer;
    writeMap(writer);
    return writer.toByteArray();
}

std::optional<QueuedRequest> QueuedRequest::fromMap(const JsonValue& record) {
    using namespace detail::queued_request;
    if (!record.is_object()) {
        return std::nullopt;
    }
    auto id = textField(record, "id");
    auto endpoint = textField(record, "endpoint");
    const auto methodName = textField(record, "method");
    const auto queuedAtText = textField(record, "queued_at");
    if (!id || !endpoint || !methodName || !queuedAtText) {
        return std::nullopt;
    }
    const auto method = fromName<APIMethodType>(QStringView(*methodName));
    const auto queuedAt = DateTime::parseIso(*queuedAtText);
    if (!method || !queuedAt) {
        return std::nullopt;
    }
    // The queue only ever stores paths under the server's address; a record that names
    // another server, or steps out of the address's path, was not written by it, and would
    // hand the session's token to whatever answers there.
    if (!isServerPath(*endpoint)) {
        qCWarning(lcOfflineQueue) << "A stored request names a place outside the server's address and is not read:"
                                  << *id << *endpoint;
        return std::nullopt;
    }

    int attempts = 0;
    if (const auto field = jsonField(record, "attempts")) {
        if (!field->is_int64()) {
            return std::nullopt;
        }
        const qint64 value = *field->get_int64();
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        attempts = static_cast<int>(value);
    }

    std::optional<QString> scope;
    if (const auto field = jsonField(record, "scope")) {
        scope = asString(*field);
        if (!scope) {
            return std::nullopt;
        }
    }

    QByteArray body = QByteArrayLiteral("{}");
    if (const auto field = jsonField(record, "body"); field && field->is_object()) {
        JsonWriter writer;
        writer.value(*field);
        body = writer.toByteArray();
    }

    QueuedRequestOptions options;
    options.id = std::move(*id);
    options.method = *method;
    options.attempts = attempts;
    options.scope = std::move(scope);
    return QueuedRequest(std::move(*endpoint), std::move(body), readText(record, "label").value_or(QString()),
                         *queuedAt, std::move(options));
}

}  // namespace kds
