#pragma once

// The package version and the application title built from it. init runs once at
// start-up; until then the version is empty and the title is the bare name.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace kds {

class AppInfoConstants {
public:
    AppInfoConstants() = delete;

    static constexpr const char* kApplicationName = "Tembra KDS";

    // Gives the package version text; may throw.
    using VersionSource = std::function<QString()>;

    // The version this build was made with (major.minor.patch, without the build number).
    [[nodiscard]] static QString packageVersion();

    // Keeps the version the source gives; a failing source keeps the empty text.
    static QCoro::Task<void> init(VersionSource source = &AppInfoConstants::packageVersion);

    [[nodiscard]] static QString version();
    // "Tembra KDS", followed by a blank and the version when there is one.
    [[nodiscard]] static QString title();
};

}  // namespace kds
