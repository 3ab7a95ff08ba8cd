#pragma once

#include "core/errors/result.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kds {

// What loading the asset fonts brought into the application's font database.
struct FontLoadReport {
    // The font files loaded, by file name, in name order.
    QStringList loadedFiles;
    // The families those files hold, each once, sorted.
    QStringList families;

    bool operator==(const FontLoadReport&) const = default;
};

// Loads the fonts shipped with the application (assets/fonts under the assets folder)
// into the application's font database and makes Inter the application font. Fonts come
// only from there: nothing is fetched at run time. Start-up starts the loader, holds back
// the first frame and lets it go once the loader has finished, successfully or not.
class FontLoader final : public QObject {
    Q_OBJECT

public:
    static constexpr QStringView interFamily = u"Inter";
    // Relative to the assets folder.
    static constexpr QStringView fontsFolder = u"assets/fonts";
    static constexpr QStringView licenceAsset = u"assets/fonts/Inter-OFL.txt";

    // assetsRoot: the application's assets folder (the one holding "assets/").
    explicit FontLoader(QString assetsRoot, QObject* parent = nullptr);

    // Loads the fonts on the next turn of the event loop, then emits finished(). A caller
    // connects first, or checks isFinished(). Later calls do nothing.
    void start();
    [[nodiscard]] bool isFinished() const { return m_result.has_value(); }
    // The outcome, once finished.
    [[nodiscard]] const std::optional<Result<FontLoadReport>>& result() const { return m_result; }

    // Loads every *.otf and *.ttf file of the fonts folder now. Fonts that load stay loaded
    // even when others fail, and Inter becomes the application font whenever it loaded.
    // Fails when the folder is missing or holds no font file, when a file cannot be
    // loaded, or when no file brings the Inter family.
    [[nodiscard]] static Result<FontLoadReport> loadFonts(const QString& assetsRoot);
    // The licence text of the Inter fonts, for the licences page.
    [[nodiscard]] static Result<QString> readLicence(const QString& assetsRoot);

Q_SIGNALS:
    void finished();

private:
    void load();

    QString m_assetsRoot;
    bool m_started = false;
    std::optional<Result<FontLoadReport>> m_result;
};

}  // namespace kds
