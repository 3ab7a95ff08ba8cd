#pragma once

// The presenter of the kitchen board screen (DashboardPage.qml). It owns the page's wiring
// (dashboard_wiring.h), which it starts when the page first shows and which goes with it,
// and decides what the page shows:
//   body                  Body: Loading (the progress ring), Loaded (the board), Failure
//                         (the failure text and "Try Again"), following the board's state
//   failureText, tryAgainLabel
//   scrollButtonsVisible  the up and down buttons at the board's right edge: shown while
//                         the board is scrolled down by more than a third of its height and
//                         has not reached its end
//   section, bottom       the grouping section's and the bottom bar's presenters
//   actionRow             the bottom bar's action row (none: the slot stays empty)
//   multiSelect           the floating multi-select actions (none: nothing is shown)
//   chrome                the top bar's, edit bar's and summary panel's (DashboardChrome);
//                         none leaves those slots empty
//   columns               the current page's columns of cards
//   newPageShown()        the board shows another page (another page of its mode, another
//                         mode, another station): the board goes back to its top, so that
//                         no card's header stays scrolled out of sight
// and takes the page's gestures:
//   start()                    once, when the page first shows
//   tryAgain()                 a fetch that shows its progress
//   horizontalDragEnded(v)     a swipe faster than 200 px/s turns the page (to the left:
//                              the next page, to the right: the previous one)
//   scrollChanged(y, h, max)   the board's scroll position, its height and its end
//   hideScrollButtons()        the top bar hides them before every mode change

#include "core/state/state_holder.h"
#include "features/orders/presentation/bloc/order_state.h"
#include "features/orders/presentation/pages/board_columns_model.h"
#include "features/orders/presentation/widgets/multi_select_actions.h"
#include "features/orders/presentation/widgets/order_action_row_presenter.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kds {

class BoardSectionPresenter;
class DashboardChrome;
class DashboardWiring;
class OrderBottomPresenter;
class OrderPaginationCubit;

enum class PageTurn { none, next, previous };

// The page a horizontal swipe ending at this velocity (px/s, negative to the left) turns to.
[[nodiscard]] PageTurn pageTurnFor(double velocity);
[[nodiscard]] bool scrollButtonsShown(double pixels, double viewportHeight, double maxExtent);

class DashboardController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(Body body READ body NOTIFY bodyChanged)
    Q_PROPERTY(QString failureText READ failureText CONSTANT)
    Q_PROPERTY(QString tryAgainLabel READ tryAgainLabel CONSTANT)
    Q_PROPERTY(bool scrollButtonsVisible READ scrollButtonsVisible NOTIFY scrollButtonsVisibleChanged)
    Q_PROPERTY(kds::BoardSectionPresenter* section READ section CONSTANT)
    Q_PROPERTY(kds::OrderBottomPresenter* bottom READ bottom CONSTANT)
    Q_PROPERTY(kds::OrderActionRowPresenter* actionRow READ actionRow CONSTANT)
    Q_PROPERTY(kds::MultiSelectActionsPresenter* multiSelect READ multiSelect CONSTANT)
    Q_PROPERTY(kds::BoardColumnsModel* columns READ columns CONSTANT)
    Q_PROPERTY(kds::DashboardChrome* chrome READ chrome CONSTANT)
    Q_MOC_INCLUDE("features/orders/presentation/pages/board_section_presenter.h")
    Q_MOC_INCLUDE("features/orders/presentation/pages/dashboard_chrome.h")
    Q_MOC_INCLUDE("features/orders/presentation/pages/order_bottom_presenter.h")

public:
    enum class Body { Loading, Loaded, Failure };
    Q_ENUM(Body)

    struct Parts {
        Parts();
        Parts(Parts&&) noexcept;
        Parts& operator=(Parts&&) noexcept;
        ~Parts();

        std::unique_ptr<DashboardWiring> wiring;
        StateHolder<OrderState>* board = nullptr;
        OrderPaginationCubit* pagination = nullptr;
        // Owned by the controller from here on.
        BoardSectionPresenter* section = nullptr;
        OrderBottomPresenter* bottom = nullptr;
        // Owned by the controller from here on; either may be none.
        OrderActionRowPresenter* actionRow = nullptr;
        MultiSelectActionsPresenter* multiSelect = nullptr;
        // The current page's columns of cards, kept up with the pagination.
        BoardColumnsModel* columns = nullptr;
        // What the columns' cards are made over (their environment); it goes after them.
        QObject* cards = nullptr;
        // The top bar, the edit bar and the summary panel; its request to hide the scroll
        // buttons before a mode change is followed.
        DashboardChrome* chrome = nullptr;
    };

    // The application's own: the wiring over the process's services, and the container's
    // board, pagination and view settings with the ticket cards over them. With openLogin
    // (which replaces every page with the login page) also the chrome, whose menu signs out
    // and whose session listener returns to the login page; openCustomerDisplay is its
    // "Customer Display".
    [[nodiscard]] static Parts forApplication(std::function<void()> openLogin = {},
                                              std::function<void()> openCustomerDisplay = {});

    explicit DashboardController(Parts parts, QObject* parent = nullptr);
    ~DashboardController() override;

    [[nodiscard]] Body body() const { return m_body; }
    [[nodiscard]] static QString failureText() {
        return QStringLiteral("An error has occured when fetching the current orders.");
    }
    [[nodiscard]] static QString tryAgainLabel() { return QStringLiteral("Try Again"); }
    [[nodiscard]] bool scrollButtonsVisible() const { return m_scrollButtonsVisible; }
    [[nodiscard]] BoardSectionPresenter* section() const { return m_section; }
    [[nodiscard]] OrderBottomPresenter* bottom() const { return m_bottom; }
    [[nodiscard]] OrderActionRowPresenter* actionRow() const { return m_actionRow; }
    [[nodiscard]] MultiSelectActionsPresenter* multiSelect() const { return m_multiSelect; }
    [[nodiscard]] BoardColumnsModel* columns() const { return m_columns; }
    [[nodiscard]] DashboardChrome* chrome() const { return m_chrome; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void horizontalDragEnded(qreal velocity);
    Q_INVOKABLE void scrollChanged(qreal pixels, qreal viewportHeight, qreal maxExtent);
    Q_INVOKABLE void hideScrollButtons();

Q_SIGNALS:
    void bodyChanged();
    void scrollButtonsVisibleChanged();
    void newPageShown();

private:
    // Which page the board shows: a change of any part is another page.
    struct ShownPage {
        SelectedCategoryType mode = SelectedCategoryType::currentOrders;
        QString stationId;
        int index = 0;
        bool operator==(const ShownPage&) const = default;
    };

    void onBoardState(const OrderState& state);
    void setScrollButtonsVisible(bool visible);
    void showCurrentPage();

    std::unique_ptr<DashboardWiring> m_wiring;
    StateHolder<OrderState>* m_board;
    OrderPaginationCubit* m_pagination;
    BoardSectionPresenter* m_section;
    OrderBottomPresenter* m_bottom;
    OrderActionRowPresenter* m_actionRow;
    MultiSelectActionsPresenter* m_multiSelect;
    BoardColumnsModel* m_columns;
    QObject* m_cards;
    DashboardChrome* m_chrome;
    Subscription m_boardStates;
    Body m_body = Body::Loading;
    bool m_scrollButtonsVisible = false;
    std::optional<ShownPage> m_shownPage;
};

}  // namespace kds
