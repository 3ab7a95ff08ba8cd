#include "support/qml_stage.h"

#include "core/theme/app_theme_qml.h"
#include "core/theme/font_loader.h"
#include "core/theme/theme_registration.h"
#include "core/widgets/widget_registration.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQuickTest/quicktest.h>

namespace kds::test {

namespace detail::qml_stage {

const QString kAssets = QStringLiteral(KDS_STAGED_ASSETS_DIR);

// The fonts' outcome, loaded with the first stage of the process.
const Result<FontLoadReport>& fonts() {
    static const Result<FontLoadReport> loaded = FontLoader::loadFonts(kAssets);
    return loaded;
}

QString errorsOf(const QQuickView& view) {
    QString text;
    for (const QQmlError& error : view.errors()) {
        text += error.toString() + QLatin1Char('\n');
    }
    return text;
}

}  // namespace detail::qml_stage

QQuickItem* findItem(QQuickItem* scope, const QString& objectName) {
    if (scope == nullptr) {
        return nullptr;
    }
    for (QQuickItem* child : scope->childItems()) {
        if (child->objectName() == objectName) {
            return child;
        }
        if (QQuickItem* found = findItem(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

QmlStage::QmlStage(QSize size) : m_view(std::make_unique<QQuickView>()) {
    (void)detail::qml_stage::fonts();
    registerThemeTypes();
    m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
    AppThemeQml::forEngine(m_view->engine())->followWindow(m_view.get());
    installWidgets(m_view->engine(), detail::qml_stage::kAssets);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(size);
}

QmlStage::~QmlStage() = default;

::testing::AssertionResult QmlStage::show(const QUrl& source, const QVariantMap& properties, Window wait) {
    if (!m_view) {
        return ::testing::AssertionFailure() << "the stage is closed";
    }
    m_view->setInitialProperties(properties);
    m_view->setSource(source);
    if (m_view->status() != QQuickView::Ready) {
        return ::testing::AssertionFailure() << qPrintable(source.toString())
                                             << " is not ready: " << qPrintable(detail::qml_stage::errorsOf(*m_view));
    }
    return shown(wait);
}

::testing::AssertionResult QmlStage::showQml(const QByteArray& qml, Window wait) {
    if (!m_view) {
        return ::testing::AssertionFailure() << "the stage is closed";
    }
    QQmlComponent component(m_view->engine());
    component.setData(qml, QUrl());
    QObject* root = component.create();
    if (root == nullptr) {
        return ::testing::AssertionFailure() << "the QML does not load: " << qPrintable(component.errorString());
    }
    m_view->setContent(QUrl(), &component, root);
    return shown(wait);
}

::testing::AssertionResult QmlStage::shown(Window wait) {
    if (const auto& fonts = detail::qml_stage::fonts(); !fonts) {
        return ::testing::AssertionFailure() << "the fonts did not load: " << qPrintable(fonts.error().message);
    }
    m_view->show();
    if (wait == Window::active) {
        m_view->requestActivate();
        if (!QTest::qWaitForWindowActive(m_view.get())) {
            return ::testing::AssertionFailure() << "the window did not become active";
        }
    } else if (!QTest::qWaitForWindowExposed(m_view.get())) {
        return ::testing::AssertionFailure() << "the window was not shown";
    }
    return ::testing::AssertionSuccess();
}

void QmlStage::close() {
    m_view.reset();
}

QQmlEngine* QmlStage::engine() const {
    return m_view ? m_view->engine() : nullptr;
}

QQuickItem* QmlStage::root() const {
    return m_view ? m_view->rootObject() : nullptr;
}

QQuickItem* QmlStage::find(const QString& objectName) const {
    return m_view ? findItem(m_view->contentItem(), objectName) : nullptr;
}

bool QmlStage::shows(const QString& objectName) const {
    QQuickItem* found = find(objectName);
    for (QQuickItem* at = found; at != nullptr; at = at->parentItem()) {
        if (!at->isVisible()) {
            return false;
        }
    }
    return found != nullptr;
}

QString QmlStage::text(const QString& objectName) const {
    QQuickItem* found = find(objectName);
    return found != nullptr ? found->property("text").toString() : QString();
}

QPoint QmlStage::centreOf(QQuickItem* item) const {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

void QmlStage::click(QQuickItem* item) const {
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(item));
}

void QmlStage::click(const QString& objectName) const {
    QQuickItem* target = find(objectName);
    ASSERT_NE(target, nullptr) << objectName.toStdString();
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(target));
}

bool QmlStage::waitUntilLaidOut(int timeoutMs) const {
    return QTest::qWaitFor([this] { return m_view && !QQuickTest::qIsPolishScheduled(m_view.get()); }, timeoutMs);
}

void QmlStage::settle(Removed removed) const {
    for (int frame = 0; frame < 20; ++frame) {
        QCoreApplication::processEvents();
        if (removed == Removed::freed) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        (void)m_view->grabWindow();
    }
}

}  // namespace kds::test
