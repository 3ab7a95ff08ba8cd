// kds-screenshots: renders one screen of the display offscreen to a PNG, for people to
// look at (tests never compare pixels). scripts/screenshots runs it for every scene at
// every size.
//
//   kds-screenshots --list
//   kds-screenshots --scene NAME --size WIDTHxHEIGHT --out DIR [--assets DIR]
//
// It writes DIR/NAME-WIDTHxHEIGHT.png and prints that path. --assets is the folder
// holding "assets/" (the staged data/app_assets unless given).

#include "screenshot_scene.h"

#include "core/theme/app_theme_qml.h"
#include "core/theme/font_loader.h"
#include "core/theme/theme_registration.h"
#include "core/widgets/widget_registration.h"

#include <QCommandLineParser>
#include <QCursor>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickView>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

using namespace kds::screenshots;

namespace {

int fail(const QString& message) {
    QTextStream(stderr) << "kds-screenshots: " << message << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        qputenv("QT_QUICK_BACKEND", "software");
    }
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders a screen of the display to a PNG."));
    parser.addHelpOption();
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("Print the scenes, one a line."));
    const QCommandLineOption scene(QStringLiteral("scene"), QStringLiteral("The scene to render."),
                                   QStringLiteral("name"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("The window size."), QStringLiteral("WxH"),
                                  QStringLiteral("1920x1080"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The folder to write to."),
                                 QStringLiteral("dir"));
    const QCommandLineOption assets(QStringLiteral("assets"), QStringLiteral("The folder holding assets/."),
                                    QStringLiteral("dir"), QStringLiteral(KDS_STAGED_ASSETS_DIR));
    parser.addOptions({list, scene, size, out, assets});
    parser.process(app);

    const QList<ScreenshotScene>& scenes = SceneRegistry::all();
    if (parser.isSet(list)) {
        QTextStream output(stdout);
        for (const ScreenshotScene& each : scenes) {
            output << each.name << '\n';
        }
        return 0;
    }

    const auto chosen = std::find_if(scenes.cbegin(), scenes.cend(),
                                     [&](const ScreenshotScene& s) { return s.name == parser.value(scene); });
    if (chosen == scenes.cend()) {
        return fail(QStringLiteral("no scene named \"%1\" (see --list)").arg(parser.value(scene)));
    }
    const QRegularExpressionMatch dimensions =
        QRegularExpression(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$")).match(parser.value(size));
    if (!dimensions.hasMatch()) {
        return fail(QStringLiteral("the size must read WIDTHxHEIGHT, such as 1920x1080"));
    }
    if (!parser.isSet(out)) {
        return fail(QStringLiteral("--out is missing"));
    }
    const int width = dimensions.captured(1).toInt();
    const int height = dimensions.captured(2).toInt();
    const QString assetsRoot = parser.value(assets);

    if (const auto fonts = kds::FontLoader::loadFonts(assetsRoot); !fonts) {
        return fail(fonts.error().message);
    }

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.resize(width, height);
    kds::registerThemeTypes();
    kds::AppThemeQml::forEngine(view.engine())->followWindow(&view);
    kds::installWidgets(view.engine(), assetsRoot);
    // A kitchen's touch screen has no pointer resting on the board, but the offscreen
    // platform's cursor starts at the window's corner, over the app-menu button, whose hover
    // tooltip then covered the first card in every picture.
    QCursor::setPos(QPoint(width + 100, height + 100));
    view.show();

    SceneContext context(view, assetsRoot);
    QCoro::waitFor(chosen->show(context));
    if (view.rootObject() == nullptr) {
        return fail(QStringLiteral("the scene \"%1\" showed nothing").arg(chosen->name));
    }
    // Let canvases paint and loaders finish before the picture is taken.
    context.settle(300);

    const QImage picture = view.grabWindow();
    QDir().mkpath(parser.value(out));
    const QString file =
        QDir(parser.value(out)).filePath(QStringLiteral("%1-%2x%3.png").arg(chosen->name).arg(width).arg(height));
    if (picture.isNull() || !picture.save(file)) {
        return fail(QStringLiteral("could not write %1").arg(file));
    }
    QTextStream(stdout) << file << '\n';
    return 0;
}
