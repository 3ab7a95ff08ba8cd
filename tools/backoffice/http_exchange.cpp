#include "http_exchange.h"

#include "json_text.h"

namespace kds::backoffice {

std::optional<QByteArray> RecordedRequest::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

HttpAnswer HttpAnswer::json(int status, QByteArray body) {
    return HttpAnswer{status, std::move(body), {}};
}

HttpAnswer HttpAnswer::success(const QByteArray& resultJson, const QString& message) {
    QByteArray body = "{\"status\":\"SUCCESS\",\"message\":" + jsonString(message) + ",\"result\":" + resultJson + '}';
    return json(200, std::move(body));
}

HttpAnswer HttpAnswer::error(int status, const QString& message) {
    return json(status, jsonTextObject({{"status", QStringLiteral("ERROR")}, {"message", message}}));
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 498:
        return "Invalid Token";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Unknown";
    }
}

QByteArray serializeAnswer(const HttpAnswer& answer) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    bool hasContentType = false;
    for (const auto& [key, value] : answer.headers) {
        if (key.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            continue;  // always computed below
        }
        hasContentType = hasContentType || key.compare("Content-Type", Qt::CaseInsensitive) == 0;
        out += key + ": " + value + "\r\n";
    }
    if (!hasContentType) {
        out += "Content-Type: application/json\r\n";
    }
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    out += answer.body;
    return out;
}

}  // namespace kds::backoffice
