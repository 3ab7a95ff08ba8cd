/*
 * Turns the text of a settings file into a table of keys and values. load() makes sure the file
 * exists and opens, hands its bytes to parse() and treats an empty table as an error. parse()
 * reports no errors itself: it drops the lines it cannot use.
 */
#include "core/constants/dot_env.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kds {

namespace {

// Takes off one pair of quotes, and only when both ends carry the same mark: 'a b' gives a b,
// while 'a b" stays whole. The size check keeps a lone quote mark from counting as both ends.
QString unquoted(QString value) {
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first) {
            return value.mid(1, value.size() - 2);
        }
    }
    return value;
}

// A name as shells and other readers of such files take it; anything else on the left of
// an '=' (a stray byte, a garbled line) is not a setting.
bool isSettingName(const QString& key) {
    if (key.isEmpty() || key.front().isDigit()) {
        return false;
    }
    return std::all_of(key.cbegin(), key.cend(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
}

}  // namespace

QHash<QString, QString> DotEnv::parse(QByteArrayView text) {
    QHash<QString, QString> values;
    // Editors on Windows may start the file with a byte-order mark.
    if (text.startsWith("\xEF\xBB\xBF")) {
        text = text.sliced(3);
    }
    const QString all = QString::fromUtf8(text);
    for (QStringView rawLine : QStringTokenizer(all, u'\n')) {
        // Trimming also takes off the '\r' that a Windows line end leaves after the split at '\n'.
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        // The first '=' splits the line, so a value may hold more of them: A=b=c gives A the value
        // b=c. Position 0 means an empty key and -1 no '=' at all.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) {
            continue;
        }
        QString key = line.left(equals).trimmed().toString();
        // A shell-style "export A=1" gives the key A; left in place, the blank would fail the name
        // test.
        if (key.startsWith(QLatin1String("export "))) {
            key = key.mid(7).trimmed();
        }
        if (!isSettingName(key)) {
            continue;
        }
        // A '#' after the value stays part of it. Blanks inside quotes survive, because trimming
        // comes before unquoting.
        values.insert(key, unquoted(line.mid(equals + 1).trimmed().toString()));
    }
    return values;
}

std::expected<QHash<QString, QString>, DotEnvError> DotEnv::load(const QString& path) {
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
        return std::unexpected(DotEnvError{QStringLiteral("The environment file %1 has no settings").arg(shown)});
    }
    return values;
}

}  // namespace kds
