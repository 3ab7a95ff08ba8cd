#pragma once

// What the back office hears and says: a request as it arrived, and the answer a route
// or a fault script gives it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <optional>
#include <utility>

namespace kds::backoffice {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One request, recorded as received so that tests can check exactly what a client sent.
struct RecordedRequest {
    QByteArray method;  // upper case: "GET", "POST", ...
    QString path;       // without the leading slash: "auth/refresh"
    QUrlQuery query;
    HeaderList headers;
    QByteArray body;

    // The first header of that name, compared without regard to case.
    [[nodiscard]] std::optional<QByteArray> header(QByteArrayView name) const;
    [[nodiscard]] bool hasHeader(QByteArrayView name) const { return header(name).has_value(); }
};

// An answer to send. Bodies are JSON unless the headers say otherwise.
struct HttpAnswer {
    int status = 200;
    QByteArray body;
    HeaderList headers;

    [[nodiscard]] static HttpAnswer json(int status, QByteArray body);
    // The server's success envelope: {"status": "SUCCESS", "message": ..., "result": <resultJson>}.
    [[nodiscard]] static HttpAnswer success(const QByteArray& resultJson,
                                            const QString& message = QStringLiteral("Success"));
    // The server's error envelope: {"status": "ERROR", "message": ...}.
    [[nodiscard]] static HttpAnswer error(int status, const QString& message);
};

// The reason phrase of a status line; "Unknown" for codes without one.
[[nodiscard]] QByteArray reasonPhrase(int status);

// The answer as HTTP/1.1 bytes, with Content-Type (JSON unless given) and Content-Length.
[[nodiscard]] QByteArray serializeAnswer(const HttpAnswer& answer);

}  // namespace kds::backoffice
