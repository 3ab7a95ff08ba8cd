#pragma once

// kds-launch as a child process of a test: run to its end on a project, with the environment
// the test gives it, and the results file its stand-in module writes.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <map>
#include <string>

namespace kds::test {

struct LaunchResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// On this Qt platform ("offscreen", or "xcb" on the display in DISPLAY). The launcher must
// pick the software renderer itself when offscreen, so there the environment the tests run
// in does not choose it for the child.
inline LaunchResult launch(const QStringList& arguments, const std::map<QString, QString>& extraEnv = {},
                           int timeoutMs = 30000, const QString& platform = QStringLiteral("offscreen")) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (platform == QLatin1StringView("offscreen"))
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    for (const auto& [key, value] : extraEnv)
        env.insert(key, value);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KDS_LAUNCH_PATH), arguments);
    LaunchResult run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("timed out: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The KEY=VALUE lines of the stand-in module's results file.
inline std::map<std::string, std::string> readResults(const QString& path) {
    std::map<std::string, std::string> results;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return results;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const auto eq = line.indexOf('=');
        if (eq > 0)
            results[line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
    }
    return results;
}

}  // namespace kds::test
