// The fields the on-screen keyboard serves, drawn offscreen with a platform input method of
// the test's own: tapped, focused and typed into with a hardware keyboard, they never ask the
// platform's input method (the system keyboard) to show, and never take it as theirs.

#include "core/widgets/custom_app_bar_presenter.h"
#include "core/widgets/on_screen_keyboard.h"
#include "features/orders/presentation/bloc/order_search_cubit.h"
#include "features/orders/presentation/bloc/order_sort_cubit.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "shared/presentation/bloc/edit_mode_cubit.h"

#include "support/fake_preferences.h"
#include "support/fake_scheduler.h"
#include "support/input_method_probe.h"
#include "support/qml_stage.h"

#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

namespace kds {
namespace {

// Before the application object exists, whose platform reads it.
const bool probeSelected = [] {
    test::selectInputMethodProbe();
    return true;
}();

const QString qmlDir = QStringLiteral(KDS_TEST_QML_DIR);

bool acceptsInputMethod(QObject* focused) {
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focused, &query);
    return query.value(Qt::ImEnabled).toBool();
}

class KeyboardFieldsUi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(probeSelected && test::inputMethodProbeInstalled());
        ASSERT_TRUE(m_stage.show(QUrl::fromLocalFile(qmlDir + QStringLiteral("/KeyboardFields.qml")),
                                 {{QStringLiteral("searchPresenter"), QVariant::fromValue(&m_bar.presenter)}},
                                 test::QmlStage::Window::active));
    }
    void TearDown() override {
        OnScreenKeyboard::shared().hide();
        m_stage.close();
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
    test::QmlStage m_stage;
};

TEST_F(KeyboardFieldsUi, TheSystemKeyboardIsNeverAskedToShow) {
    const int before = test::inputPanelShowRequests();
    for (const char* name : {"textFormFieldInput", "searchInput", "noteTextInput"}) {
        QQuickItem* field = m_stage.find(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr) << name;
        const QPoint centre = field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint();
        // A tap focuses the field, a second tap on the focused field too.
        QTest::mouseClick(m_stage.view(), Qt::LeftButton, {}, centre);
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); })) << name;
        QTest::mouseClick(m_stage.view(), Qt::LeftButton, {}, centre);
        EXPECT_TRUE(OnScreenKeyboard::shared().isVisible()) << name << ": our keyboard serves it";
        EXPECT_FALSE(acceptsInputMethod(QGuiApplication::focusObject()))
            << name << " takes the platform's input method";
        // Hardware keys still type.
        QTest::keyClick(m_stage.view(), 'o');
        QTest::keyClick(m_stage.view(), 'k');
        EXPECT_TRUE(field->property("text").toString().endsWith(QStringLiteral("ok"))) << name;
        EXPECT_EQ(test::inputPanelShowRequests(), before) << name << " asked for the system keyboard";
    }
    // Focus given by the screens themselves, as the search and the note dialogs do.
    QQuickItem* note = m_stage.find(QStringLiteral("noteTextInput"));
    m_stage.find(QStringLiteral("searchInput"))->forceActiveFocus();
    note->forceActiveFocus();
    EXPECT_TRUE(note->hasActiveFocus());
    EXPECT_EQ(test::inputPanelShowRequests(), before);
}

}  // namespace
}  // namespace kds
