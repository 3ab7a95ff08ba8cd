// The fields the on-screen keyboard serves, drawn offscreen with a platform input method of
// the test's own: tapped, focused and typed into with a hardware keyboard, they never ask the
// platform's input method (the system keyboard) to show, and never take it as theirs.

#include "core/theme/app_theme_qml.h"
#include "core/theme/font_loader.h"
#include "core/theme/theme_registration.h"
#include "core/widgets/custom_app_bar_presenter.h"
#include "core/widgets/on_screen_keyboard.h"
#include "core/widgets/widget_registration.h"
#include "features/orders/presentation/bloc/order_search_cubit.h"
#include "features/orders/presentation/bloc/order_sort_cubit.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "shared/presentation/bloc/edit_mode_cubit.h"

#include "support/fake_preferences.h"
#include "support/fake_scheduler.h"
#include "support/input_method_probe.h"

#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kds {
namespace {

// Before the application object exists, whose platform reads it.
const bool probeSelected = [] {
    test::selectInputMethodProbe();
    return true;
}();

const QString assets = QStringLiteral(KDS_TEST_STAGED_ASSETS_DIR);
const QString qmlDir = QStringLiteral(KDS_TEST_QML_DIR);

QQuickItem* findItem(QQuickItem* scope, const QString& name) {
    for (QQuickItem* child : scope->childItems()) {
        if (child->objectName() == name) {
            return child;
        }
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

bool acceptsInputMethod(QObject* focused) {
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focused, &query);
    return query.value(Qt::ImEnabled).toBool();
}

class KeyboardFieldsUi : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(FontLoader::loadFonts(assets).has_value()); }

    void SetUp() override {
        ASSERT_TRUE(probeSelected && test::inputMethodProbeInstalled());
        registerThemeTypes();
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        AppThemeQml::forEngine(m_view->engine())->followWindow(m_view.get());
        installWidgets(m_view->engine(), assets);
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1280, 800);
        m_view->setInitialProperties({{QStringLiteral("searchPresenter"), QVariant::fromValue(&m_bar.presenter)}});
        m_view->setSource(QUrl::fromLocalFile(qmlDir + QStringLiteral("/KeyboardFields.qml")));
        ASSERT_EQ(m_view->status(), QQuickView::Ready);
        m_view->show();
        m_view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    }
    void TearDown() override {
        OnScreenKeyboard::shared().hide();
        m_view.reset();
    }

    // The top bar's presenter, for its search field; its debounce never runs.
    struct SearchBar {
        OrderSearchCubit search;
        ShowCompletedCubit showCompleted;
        EditModeCubit editMode;
        OrderSortCubit sort{OrderSortMode::defaultOrder, std::make_shared<test::FakePreferences>()};
        CustomAppBarPresenter presenter{{.search = &search,
                                         .showCompleted = &showCompleted,
                                         .editMode = &editMode,
                                         .sort = &sort,
                                         .refresh = {},
                                         .changeCategoryType = {},
                                         .deselect = {},
                                         .scheduler = std::make_shared<test::FakeScheduler>()}};
    };

    SearchBar m_bar;
    std::unique_ptr<QQuickView> m_view;
};

TEST_F(KeyboardFieldsUi, TheSystemKeyboardIsNeverAskedToShow) {
    const int before = test::inputPanelShowRequests();
    for (const char* name : {"textFormFieldInput", "searchInput", "noteTextInput"}) {
        QQuickItem* field = findItem(m_view->contentItem(), QString::fromLatin1(name));
        ASSERT_NE(field, nullptr) << name;
        const QPoint centre = field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint();
        // A tap focuses the field, a second tap on the focused field too.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre);
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); })) << name;
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre);
        EXPECT_TRUE(OnScreenKeyboard::shared().isVisible()) << name << ": our keyboard serves it";
        EXPECT_FALSE(acceptsInputMethod(QGuiApplication::focusObject())) << name << " takes the platform's input method";
        // Hardware keys still type.
        QTest::keyClick(m_view.get(), 'o');
        QTest::keyClick(m_view.get(), 'k');
        EXPECT_TRUE(field->property("text").toString().endsWith(QStringLiteral("ok"))) << name;
        EXPECT_EQ(test::inputPanelShowRequests(), before) << name << " asked for the system keyboard";
    }
    // Focus given by the screens themselves, as the search and the note dialogs do.
    QQuickItem* note = findItem(m_view->contentItem(), QStringLiteral("noteTextInput"));
    findItem(m_view->contentItem(), QStringLiteral("searchInput"))->forceActiveFocus();
    note->forceActiveFocus();
    EXPECT_TRUE(note->hasActiveFocus());
    EXPECT_EQ(test::inputPanelShowRequests(), before);
}

}  // namespace
}  // namespace kds
