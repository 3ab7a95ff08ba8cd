#include "core/constants/dot_env.h"

#include <QFile>
#include <QFileInfo>

namespace kds {

namespace {

QString unquoted(QString value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first) {
            return value.mid(1, value.size() - 2);
        }
    }
    return value;
}

} // namespace

QHash<QString, QString> DotEnv::parse(QByteArrayView text)
{
    QHash<QString, QString> values;
    const QString all = QString::fromUtf8(text);
    for (QStringView rawLine : QStringTokenizer(all, u'\n')) {
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) {
            continue;
        }
        QString key = line.left(equals).trimmed().toString();
        if (key.startsWith(QLatin1String("export "))) {
            key = key.mid(7).trimmed();
        }
        if (key.isEmpty()) {
            continue;
        }
        values.insert(key, unquoted(line.mid(equals + 1).trimmed().toString()));
    }
    return values;
}

std::expected<QHash<QString, QString>, DotEnvError> DotEnv::load(const QString& path)
{
    const QString shown = QFileInfo(path).absoluteFilePath();
    QFile file(path);
    if (!file.exists()) {
        return std::unexpected(DotEnvError{QStringLiteral("The environment file %1 is missing").arg(shown)});
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return std::unexpected(
            DotEnvError{QStringLiteral("The environment file %1 cannot be read: %2").arg(shown, file.errorString())});
    }
    QHash<QString, QString> values = parse(file.readAll());
    if (values.isEmpty()) {
        return std::unexpected(DotEnvError{QStringLiteral("The environment file %1 is empty").arg(shown)});
    }
    return values;
}

} // namespace kds
