#include "core/services/error_report_client.h"

#include "core/errors/exceptions.h"
#include "core/json/json.h"

#include <QMetaType>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <cxxabi.h>

#include <coroutine>
#include <cstdlib>
#include <typeinfo>

namespace kds {

Q_LOGGING_CATEGORY(lcErrorReport, "kds.errorreport")

namespace {

constexpr auto kPlatform = "native";
constexpr auto kLevel = "error";
constexpr auto kEnvelopeContentType = "application/x-sentry-envelope";
// The answer's body is never read: what arrives of it is held in this much and dropped.
constexpr qint64 kReplyReadBufferBytes = 4 * 1024;

QString demangledName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString result = status == 0 && name != nullptr ? QString::fromUtf8(name) : QString::fromUtf8(type.name());
    std::free(name);
    // Our own exceptions are known by their bare names.
    if (result.startsWith(QLatin1String("kds::"))) {
        result.remove(0, 5);
    }
    return result;
}

void writeVariant(JsonWriter& writer, const QVariant& value) {
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr) {
        writer.null();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        writer.value(value.toBool());
        return;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        writer.value(value.toLongLong());
        return;
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        writer.value(value.toULongLong());
        return;
    case QMetaType::Float:
    case QMetaType::Double:
        writer.value(value.toDouble());
        return;
    case QMetaType::QString:
        writer.value(value.toString());
        return;
    case QMetaType::QByteArray:
        writer.value(QString::fromUtf8(value.toByteArray()));
        return;
    case QMetaType::QStringList: {
        writer.startArray();
        for (const QString& text : value.toStringList()) {
            writer.value(text);
        }
        writer.endArray();
        return;
    }
    case QMetaType::QVariantList: {
        writer.startArray();
        for (const QVariant& element : value.toList()) {
            writeVariant(writer, element);
        }
        writer.endArray();
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        writer.startObject();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            writer.key(it.key());
            writeVariant(writer, it.value());
        }
        writer.endObject();
        return;
    }
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        writer.startObject();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
            writer.key(it.key());
            writeVariant(writer, it.value());
        }
        writer.endObject();
        return;
    }
    default:
        if (value.canConvert<QString>()) {
            writer.value(value.toString());
        } else {
            writer.null();
        }
        return;
    }
}

QByteArray envelopeHeader(const QString& eventId, const DateTime& now) {
    JsonWriter writer;
    writer.startObject();
    writer.field("event_id", eventId);
    writer.field("sent_at", now.toUtc().toIsoString());
    writer.endObject();
    return writer.toByteArray();
}

QByteArray itemHeader(qsizetype payloadLength) {
    JsonWriter writer;
    writer.startObject();
    writer.field("type", "event");
    writer.field("content_type", "application/json");
    writer.field("length", static_cast<qint64>(payloadLength));
    writer.endObject();
    return writer.toByteArray();
}

QByteArray eventPayload(const ErrorReport& report, const QString& eventId, const DateTime& now) {
    JsonWriter writer;
    writer.startObject();
    writer.field("event_id", eventId);
    writer.field("timestamp", now.toUtc().toIsoString());
    writer.field("level", kLevel);
    writer.field("platform", kPlatform);

    writer.key("exception");
    writer.startObject();
    writer.key("values");
    writer.startArray();
    writer.startObject();
    writer.field("type", report.error.type);
    writer.field("value", report.error.message);
    writer.endObject();
    writer.endArray();
    writer.endObject();

    if (!report.tags.isEmpty()) {
        writer.key("tags");
        writer.startObject();
        for (const ReportTag& tag : report.tags) {
            writer.field(tag.key, tag.value);
        }
        writer.endObject();
    }
    if (!report.reportContext.isEmpty()) {
        writer.key("contexts");
        writer.startObject();
        writer.key("report");
        writer.startObject();
        for (const ReportField& field : report.reportContext) {
            writer.key(field.key);
            writeVariant(writer, field.value);
        }
        writer.endObject();
        writer.endObject();
    }
    if (!report.fingerprint.isEmpty()) {
        writer.key("fingerprint");
        writer.startArray();
        for (const QString& part : report.fingerprint) {
            writer.value(part);
        }
        writer.endArray();
    }
    // A text trace has no frames to give the service, so it travels as extra data.
    if (!report.stackTrace.isEmpty()) {
        writer.key("extra");
        writer.startObject();
        writer.field("stack_trace", report.stackTrace);
        writer.endObject();
    }
    writer.endObject();
    return writer.toByteArray();
}

// Resumes the waiting coroutine when the reply has finished (at once if it already has).
class ReplyFinished {
public:
    explicit ReplyFinished(QNetworkReply* reply) : m_reply(reply) {}

    [[nodiscard]] bool await_ready() const noexcept { return m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        QObject::connect(
            m_reply, &QNetworkReply::finished, m_reply, [waiting] { waiting.resume(); }, Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}

private:
    QNetworkReply* m_reply;
};

}  // namespace

ReportedError ReportedError::from(const std::exception_ptr& error) {
    if (!error) {
        return {QStringLiteral("Error"), QString()};
    }
    try {
        std::rethrow_exception(error);
    } catch (const CommonException& caught) {
        return {demangledName(typeid(caught)), caught.message()};
    } catch (const std::exception& caught) {
        return {demangledName(typeid(caught)), QString::fromUtf8(caught.what())};
    } catch (...) {
        return {QStringLiteral("UnknownError"), QStringLiteral("an error that is not a std::exception")};
    }
}

ReportedError ReportedError::stateError(QString message) {
    return {QStringLiteral("StateError"), std::move(message)};
}

std::optional<ErrorReportTarget> ErrorReportTarget::fromAddress(const QString& address) {
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty()) {
        return std::nullopt;
    }
    if (url.userInfo().isEmpty()) {
        return ErrorReportTarget{url, QString()};
    }
    // A key-carrying address is only ever read as a project address: sent as given, its key
    // would travel as a login to whatever answers there.
    const QString key = url.userName(QUrl::FullyDecoded);
    QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (key.isEmpty() || segments.isEmpty()) {
        return std::nullopt;
    }
    const QString project = segments.takeLast();
    QString path = QStringLiteral("/");
    for (const QString& segment : segments) {
        path += segment + QLatin1Char('/');
    }
    path += QStringLiteral("api/") + project + QStringLiteral("/envelope/");

    QUrl endpoint;
    endpoint.setScheme(scheme);
    endpoint.setHost(url.host());
    endpoint.setPort(url.port());
    endpoint.setPath(path, QUrl::StrictMode);
    if (!endpoint.isValid()) {
        return std::nullopt;
    }
    return ErrorReportTarget{endpoint, key};
}

struct HttpErrorReportClient::Shared {
    Shared(std::optional<ErrorReportTarget> target, SchedulerPtr scheduler, ClockPtr clock,
           ErrorReportClientOptions options)
        : target(std::move(target)), scheduler(std::move(scheduler)), clock(std::move(clock)), options(options) {}

    ~Shared() {
        // The last share may go while a reply of this manager is signalling its end.
        if (network) {
            network.release()->deleteLater();
        }
    }

    std::optional<ErrorReportTarget> target;
    SchedulerPtr scheduler;
    ClockPtr clock;
    ErrorReportClientOptions options;
    std::unique_ptr<QNetworkAccessManager> network;  // made on the first report
    int inFlight = 0;
};

HttpErrorReportClient::HttpErrorReportClient(const QString& address, SchedulerPtr scheduler, ClockPtr clock,
                                             ErrorReportClientOptions options)
    : m_shared(std::make_shared<Shared>(ErrorReportTarget::fromAddress(address), std::move(scheduler), std::move(clock),
                                        options)) {
    if (!m_shared->target) {
        // The address itself is not logged: it may carry the key.
        if (address.trimmed().isEmpty()) {
            qCInfo(lcErrorReport) << "no error-report address configured; error reporting is off";
        } else {
            qCWarning(lcErrorReport) << "the error-report address is not usable; error reporting is off";
        }
    }
}

HttpErrorReportClient::~HttpErrorReportClient() = default;

bool HttpErrorReportClient::isEnabled() const {
    return m_shared->target.has_value();
}

int HttpErrorReportClient::inFlight() const {
    return m_shared->inFlight;
}

QCoro::Task<void> HttpErrorReportClient::capture(ErrorReport report) {
    return send(m_shared, std::move(report));
}

QString HttpErrorReportClient::newEventId() {
    return QUuid::createUuid().toString(QUuid::Id128);
}

QByteArray HttpErrorReportClient::envelope(const ErrorReport& report, const QString& eventId, const DateTime& now) {
    const QByteArray payload = eventPayload(report, eventId, now);
    QByteArray result = envelopeHeader(eventId, now);
    result += '\n';
    result += itemHeader(payload.size());
    result += '\n';
    result += payload;
    result += '\n';
    return result;
}

QCoro::Task<void> HttpErrorReportClient::send(std::shared_ptr<Shared> shared, ErrorReport report) {
    try {
        if (!shared->target) {
            co_return;
        }
        if (shared->inFlight >= shared->options.maxInFlight) {
            qCDebug(lcErrorReport) << "error report dropped:" << shared->inFlight << "reports still unanswered";
            co_return;
        }
        const QString eventId = newEventId();
        const QByteArray body = envelope(report, eventId, shared->clock->now());

        QNetworkRequest request(shared->target->endpoint);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(kEnvelopeContentType));
        if (!shared->target->publicKey.isEmpty()) {
            request.setRawHeader("X-Sentry-Auth", "Sentry sentry_version=7, sentry_client=kds/" KDS_VERSION_SHORT
                                                  ", sentry_key="
                                                      + shared->target->publicKey.toUtf8());
        }
        if (!shared->network) {
            shared->network = std::make_unique<QNetworkAccessManager>();
            // Qt carries the request's headers, the key among them, to wherever a redirect
            // points; the report goes on only on the same server.
            shared->network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
        }

        QNetworkReply* reply = shared->network->post(request, body);
        // The answer's status is all a report needs. What arrives of its body is held in a
        // small buffer and dropped, and the reply ends as soon as its head is in (unless Qt
        // is following it on the same server). Qt's transfer thread learns the buffer's size
        // only once the request with a body has set out, on the next turn of the event loop:
        // a size set before then is lost, and the thread then reads an endless body as fast
        // as it comes, into memory, without turning to anything else, an abort included.
        QMetaObject::invokeMethod(
            reply, [reply] { reply->setReadBufferSize(kReplyReadBufferBytes); }, Qt::QueuedConnection);
        QObject::connect(reply, &QIODevice::readyRead, reply, [reply] { reply->skip(reply->bytesAvailable()); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid() && (status.toInt() < 300 || status.toInt() > 399)) {
                reply->abort();
            }
        });
        struct InFlight {
            InFlight(Shared& owner, QNetworkReply* reply) : owner(owner), reply(reply) { ++owner.inFlight; }
            ~InFlight() {
                --owner.inFlight;
                reply->deleteLater();
            }
            Shared& owner;
            QNetworkReply* reply;
        };
        const InFlight inFlight(*shared, reply);
        ScopedTimer timeout(*shared->scheduler,
                            shared->scheduler->schedule(shared->options.timeoutMs, [reply] { reply->abort(); }));

        co_await ReplyFinished(reply);
        timeout.cancel();

        // Known once the answer's head came, even though the reply was then ended.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 200 && status < 300) {
            qCDebug(lcErrorReport) << "error report" << eventId << "delivered";
        } else if (status != 0) {
            qCDebug(lcErrorReport) << "error report" << eventId << "refused with status" << status;
        } else if (reply->error() == QNetworkReply::OperationCanceledError) {
            qCDebug(lcErrorReport) << "error report" << eventId << "gave up after" << shared->options.timeoutMs
                                   << "ms without an answer";
        } else {
            // The error code alone: the reply's own text names the address.
            qCDebug(lcErrorReport) << "error report" << eventId << "not delivered, network error" << reply->error();
        }
    } catch (const std::exception& error) {
        qCDebug(lcErrorReport) << "error report could not be sent:" << error.what();
    } catch (...) {
        qCDebug(lcErrorReport) << "error report could not be sent";
    }
}

}  // namespace kds
