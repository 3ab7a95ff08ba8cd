#include "pusher_signature.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace kds::backoffice {

namespace {

bool isDigits(QStringView text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

}  // namespace

QString channelSignature(const SocketAppCredentials& app, const QString& socketId, const QString& channel) {
    const QByteArray message = (socketId + u':' + channel).toUtf8();
    const QByteArray mac =
        QMessageAuthenticationCode::hash(message, app.secret.toUtf8(), QCryptographicHash::Sha256).toHex();
    return app.key + u':' + QString::fromLatin1(mac);
}

bool signaturesMatch(const QString& expected, const QString& given) {
    const QByteArray a = expected.toUtf8();
    const QByteArray b = given.toUtf8();
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

bool isSocketId(const QString& text) {
    const qsizetype point = text.indexOf(u'.');
    return point > 0 && isDigits(QStringView(text).first(point)) && isDigits(QStringView(text).sliced(point + 1));
}

}  // namespace kds::backoffice
