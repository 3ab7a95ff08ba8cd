// What a kitchen PC must install to run a release, as `scripts/release --packages` prints it
// for the default build's staged folder, against what the staged files need: every library
// they link comes with the list (each package with what it depends on, as apt-get installs
// it), and the list brings what the display loads by itself at run time, which ldd does not
// see. Nothing is installed or built here.

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kGuardMs = 300'000;

struct Ran {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

Ran run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    Ran ran;
    ran.finished = process.waitForStarted(kGuardMs) && process.waitForFinished(kGuardMs);
    ran.exitCode = process.exitCode();
    ran.out = QString::fromUtf8(process.readAllStandardOutput());
    ran.err = QString::fromUtf8(process.readAllStandardError());
    return ran;
}

bool isElf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
           && file.read(4)
                  == QByteArrayLiteral(
                      "\x7f"
                      "ELF");
}

QStringList stagedBinaries() {
    QStringList binaries;
    QDirIterator it(QStringLiteral(KDS_STAGE_DIR), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (isElf(file)) {
            binaries.append(file);
        }
    }
    return binaries;
}

// Each library a file loads, by its real path; a library that is not found is named as such.
QStringList linkedBy(const QString& file) {
    static const QRegularExpression resolved(QStringLiteral(R"(^\s*(\S+) => (not found|\S+))"));
    QStringList libraries;
    for (const QString& line : run(QStringLiteral("ldd"), {file}).out.split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = resolved.match(line);
        if (match.hasMatch()) {
            libraries.append(match.captured(2) == QLatin1String("not found")
                                 ? match.captured(1) + QStringLiteral(" (not found)")
                                 : QFileInfo(match.captured(2)).canonicalFilePath());
        } else if (line.trimmed().startsWith(u'/')) {
            libraries.append(QFileInfo(line.trimmed().section(u' ', 0, 0)).canonicalFilePath());
        }
    }
    return libraries;
}

// What apt-get brings for the list: each package and, recursively, what it depends on.
QSet<QString> withDependencies(const QStringList& packages) {
    const Ran ran =
        run(QStringLiteral("apt-cache"),
            QStringList{QStringLiteral("depends"), QStringLiteral("--recurse"), QStringLiteral("--installed"),
                        QStringLiteral("--no-recommends"), QStringLiteral("--no-suggests"),
                        QStringLiteral("--no-conflicts"), QStringLiteral("--no-breaks"),
                        QStringLiteral("--no-replaces"), QStringLiteral("--no-enhances")}
                + packages);
    QSet<QString> brought;
    for (const QString& line : ran.out.split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.front().isSpace()) {
            brought.insert(line.trimmed().remove(u'<').remove(u'>'));
        }
    }
    return brought;
}

// The shared libraries and plugins the packages hold, by their real paths.
QSet<QString> librariesIn(const QSet<QString>& packages) {
    const Ran ran = run(QStringLiteral("dpkg"), QStringList{QStringLiteral("-L")} + packages.values());
    QSet<QString> files;
    for (const QString& line : ran.out.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u'/') && line.contains(QLatin1String(".so"))) {
            if (const QString real = QFileInfo(line).canonicalFilePath(); !real.isEmpty()) {
                files.insert(real);
            }
        }
    }
    return files;
}

// The script's list, what it brings and the libraries in it, found once for every case.
struct Release {
    Ran listed;
    QStringList packages;
    QSet<QString> brought;
    QSet<QString> libraries;
};

const Release& release() {
    static const Release found = [] {
        Release r;
        r.listed =
            run(QStringLiteral(KDS_RELEASE_SCRIPT), {QStringLiteral("--packages"), QStringLiteral(KDS_STAGE_DIR)});
        r.packages = r.listed.out.split(u'\n', Qt::SkipEmptyParts);
        r.brought = withDependencies(r.packages);
        r.libraries = librariesIn(r.brought);
        return r;
    }();
    return found;
}

TEST(ReleasePackages, TheListBringsEveryLibraryTheStagedFilesLink) {
    const Release& r = release();
    ASSERT_TRUE(r.listed.finished && r.listed.exitCode == 0) << r.listed.err.toStdString();
    const QStringList binaries = stagedBinaries();
    // The program, the engine, the three plugins and the module.
    ASSERT_GE(binaries.size(), 6) << binaries.join(u' ').toStdString();
    const QString stage = QFileInfo(QStringLiteral(KDS_STAGE_DIR)).canonicalFilePath() + u'/';
    QStringList missing;
    for (const QString& binary : binaries) {
        for (const QString& library : linkedBy(binary)) {
            if (!library.startsWith(stage) && !r.libraries.contains(library)) {
                missing.append(QFileInfo(binary).fileName() + QStringLiteral(" links ") + library);
            }
        }
    }
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << "not brought by " << r.packages.join(u' ').toStdString() << ":\n"
                                   << missing.join(u'\n').toStdString();
}

// What no linker sees, so that a list of the linked libraries alone misses it: what Qt, the
// QML engine and GStreamer load by name, and the data the display reads from the system.
TEST(ReleasePackages, TheListBringsWhatTheDisplayLoadsByItself) {
    const Release& r = release();
    ASSERT_TRUE(r.listed.finished && r.listed.exitCode == 0) << r.listed.err.toStdString();
    const struct {
        const char* package;
        const char* why;
    } needed[] = {
        {"qml6-module-qtquick", "the views"},
        {"qml6-module-qtquick-controls", "the views' controls"},
        {"qml6-module-qtquick-templates", "what the controls are made of"},
        {"qml6-module-qtquick-layouts", "the views' layouts"},
        {"qml6-module-qtquick-shapes", "what the basic controls import"},
        {"qml6-module-qtqml-workerscript", "what QtQml imports"},
        {"libqt6svg6", "the icons, which are SVG files"},
        {"gstreamer1.0-plugins-base", "the tone's playback"},
        {"gstreamer1.0-plugins-good", "the tone's MP3 decoder and sound server output"},
        {"gstreamer1.0-alsa", "the tone on a PC without a sound server"},
        {"tzdata", "the branch's time zone"},
        {"ca-certificates", "the back office's HTTPS certificate"},
    };
    for (const auto& each : needed) {
        EXPECT_TRUE(r.brought.contains(QString::fromLatin1(each.package)))
            << each.package << " (" << each.why << ") is not brought by " << r.packages.join(u' ').toStdString();
    }
    // One line a package, sorted, each once.
    QStringList sorted = r.packages;
    std::ranges::sort(sorted);
    EXPECT_EQ(r.packages, sorted);
    EXPECT_EQ(QSet<QString>(r.packages.cbegin(), r.packages.cend()).size(), r.packages.size());
}

// The README's install command is what an IT person types: it names the script's list.
TEST(ReleasePackages, TheReadmeNamesTheListTheScriptPrints) {
    const Release& r = release();
    ASSERT_TRUE(r.listed.finished && r.listed.exitCode == 0) << r.listed.err.toStdString();
    QFile readme(QStringLiteral(KDS_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(readme.readAll());
    const QString command = QStringLiteral("sudo apt-get install --no-install-recommends");
    const qsizetype start = text.indexOf(command);
    ASSERT_GE(start, 0) << "the README has no install command";
    const qsizetype end = text.indexOf(QStringLiteral("\n\n"), start);
    QStringList named = text.mid(start + command.size(), end - start - command.size())
                            .remove(u'\\')
                            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    std::ranges::sort(named);
    QStringList listed = r.packages;
    if (KDS_STAGE_SANITIZED) {
        // A sanitizer build links the sanitizers' runtimes, which a release never does.
        listed.removeIf([](const QString& package) {
            return package.startsWith(QLatin1String("libasan")) || package.startsWith(QLatin1String("libubsan"));
        });
    }
    EXPECT_EQ(named.join(u' ').toStdString(), listed.join(u' ').toStdString());
}

}  // namespace
