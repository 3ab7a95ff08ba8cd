/*
 * Registers the font files of the assets folder with Qt and reports the outcome. start() queues
 * load(), which runs loadFonts(), stores the result and then emits finished(); loadFonts() can
 * also be called directly, without an instance. Problems travel as Failure values, and a failed
 * load may still have registered fonts and changed the application font.
 */
#include "core/theme/font_loader.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMetaObject>

namespace kds {
namespace {

Q_LOGGING_CATEGORY(lcFonts, "kds.theme.fonts")

QString assetPath(const QString& assetsRoot, QStringView relative) {
    return QDir(assetsRoot).filePath(relative.toString());
}

void makeInterTheApplicationFont() {
    // Starts from the current application font, so its size and other attributes survive and only
    // the family is replaced.
    QFont font = QGuiApplication::font();
    font.setFamilies({FontLoader::interFamily.toString()});
    QGuiApplication::setFont(font);
}

}  // namespace

FontLoader::FontLoader(QString assetsRoot, QObject* parent) : QObject(parent), m_assetsRoot(std::move(assetsRoot)) {}

void FontLoader::start() {
    if (m_started) {
        return;
    }
    // Set before the call is queued, so a second start() made before load() runs does not queue
    // another one.
    m_started = true;
    QMetaObject::invokeMethod(this, &FontLoader::load, Qt::QueuedConnection);
}

void FontLoader::load() {
    // Stored before finished() is emitted, so a connected slot finds isFinished() true and can
    // read the result.
    m_result = loadFonts(m_assetsRoot);
    if (!m_result->has_value()) {
        qCWarning(lcFonts) << "Loading the asset fonts failed:" << m_result->error().message;
    }
    Q_EMIT finished();
}

Result<FontLoadReport> FontLoader::loadFonts(const QString& assetsRoot) {
    const QDir folder(assetPath(assetsRoot, fontsFolder));
    if (!folder.exists()) {
        return std::unexpected(Failure::unknown(QStringLiteral("The font folder %1 is missing").arg(folder.path())));
    }
    // Unreadable files are left out of the list, so they do not count as failed ones. Sorting by
    // name fixes the load order and the order of the names in the report.
    const QStringList files =
        folder.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files | QDir::Readable, QDir::Name);
    if (files.isEmpty()) {
        return std::unexpected(Failure::unknown(QStringLiteral("The font folder %1 holds no font").arg(folder.path())));
    }

    FontLoadReport report;
    QStringList failedFiles;
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(folder.filePath(file));
        // Qt returns -1 for a file it cannot load. The loop goes on, so one bad file does not keep
        // the others out and the error can name all that failed.
        if (id < 0) {
            failedFiles.append(file);
            continue;
        }
        report.loadedFiles.append(file);
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
            // Several files, such as the weights of one typeface, may carry the same family name.
            if (!report.families.contains(family)) {
                report.families.append(family);
            }
        }
    }
    report.families.sort();

    const bool interLoaded = report.families.contains(interFamily.toString());
    // Done before the failure checks below: if one file is broken but Inter loaded, the caller
    // gets an error and Inter is in use all the same.
    if (interLoaded) {
        makeInterTheApplicationFont();
    }
    if (!failedFiles.isEmpty()) {
        return std::unexpected(
            Failure::unknown(QStringLiteral("These font files could not be loaded: %1").arg(failedFiles.join(u", "))));
    }
    if (!interLoaded) {
        return std::unexpected(Failure::unknown(QStringLiteral("No font in %1 is Inter").arg(folder.path())));
    }
    return report;
}

Result<QString> FontLoader::readLicence(const QString& assetsRoot) {
    QFile file(assetPath(assetsRoot, licenceAsset));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::unexpected(
            Failure::unknown(QStringLiteral("The font licence %1 cannot be read").arg(file.fileName())));
    }
    // An empty file gives an empty text, not a failure; the file closes when it goes out of scope.
    return QString::fromUtf8(file.readAll());
}

}  // namespace kds
