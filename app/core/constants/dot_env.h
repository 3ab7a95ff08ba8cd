#pragma once

// The environment file (".env" among the app's assets): one KEY=VALUE a line, KEY a name
// of letters, digits and '_'. Blank lines, lines starting with '#' and lines that are no
// setting are skipped; a byte-order mark, Windows line ends and blanks around the '=' are
// allowed, and a value may be wrapped in single or double quotes, which are taken off.
// Start-up stops when the file is missing or holds no setting, so a misconfigured kitchen
// PC says so instead of calling nowhere.

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <expected>

namespace kds {

struct DotEnvError {
    QString message;  // names the file, never a value
    bool operator==(const DotEnvError&) const = default;
};

class DotEnv {
public:
    // The settings of the text; a later line wins over an earlier one with the same key.
    // Lines without '=' or whose key is not a name are skipped.
    [[nodiscard]] static QHash<QString, QString> parse(QByteArrayView text);

    // Reads and parses the file; a missing or unreadable file, or one without a setting, is
    // an error.
    [[nodiscard]] static std::expected<QHash<QString, QString>, DotEnvError> load(const QString& path);
};

}  // namespace kds
