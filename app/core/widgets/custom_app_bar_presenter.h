#pragma once

// CustomAppBar's presenter: the 40-pixel row of controls over the board. With search closed
// it shows, left to right, the app menu, the station drop-down, the mode header, refresh,
// show-completed, sort, the search button, the edit-board button and the clock; with search
// open the app menu, the station drop-down, the search field and the same clock.
//
// It owns the search field's text (what the field and the on-screen keyboard typed) and its
// 200 ms debounce, and the bar's half of a mode change:
//   searchEnabled                   OrderSearchCubit's flag: which layout the bar shows
//   searchEdited(text)              every change of the field's text restarts the debounce
//   submitSearchNow()               publishes the field's current text at once (Enter, "Done")
//   openSearch(), closeSearch()     the search button and the field's close control
//   refresh()                       a refetch the user asked for
//   showCompleted, toggleShowCompleted()
//   editMode, editTooltip, toggleEditMode()
//   sortActive, sortMode, chooseSortMode(name)   the sort button and its menu
//   handleReachedMaxHeight()        the mode header's first callback: hides the dashboard's
//                                   scroll buttons (the signal reachedMaxHeight)
//   changeCategoryType(...)         its second: sends the mode change to the board, then
//                                   clears the board's selection
// Signals: clearSearchField() when the field must be emptied, focusSearchField() after the
// bar switched to its search layout.

#include "core/enums/enums.h"
#include "core/state/state_holder.h"
#include "core/time/scheduler.h"
#include "features/orders/presentation/bloc/order_event.h"
#include "features/orders/presentation/bloc/order_state.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

namespace kds {

class EditModeCubit;
class OrderSearchCubit;
class OrderSortCubit;
class ShowCompletedCubit;

struct CustomAppBarDependencies {
    OrderSearchCubit* search = nullptr;
    ShowCompletedCubit* showCompleted = nullptr;
    EditModeCubit* editMode = nullptr;
    OrderSortCubit* sort = nullptr;
    // Adds OrderInitialFetchEvent::loadingFetch() to the board.
    std::function<void()> refresh;
    // Adds the mode change to the board.
    std::function<void(OrderOnChangedCategoryTypeEvent)> changeCategoryType;
    // OrderSelectionManagerCubit::deselect.
    std::function<void()> deselect;
    SchedulerPtr scheduler;
};

class CustomAppBarPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool searchEnabled READ searchEnabled NOTIFY searchEnabledChanged)
    Q_PROPERTY(QString searchHint READ searchHint CONSTANT)
    Q_PROPERTY(bool showCompleted READ showCompleted NOTIFY showCompletedChanged)
    Q_PROPERTY(bool editMode READ editMode NOTIFY editModeChanged)
    Q_PROPERTY(QString editTooltip READ editTooltip NOTIFY editModeChanged)
    Q_PROPERTY(bool sortActive READ sortActive NOTIFY sortChanged)
    Q_PROPERTY(QString sortMode READ sortMode NOTIFY sortChanged)
    // The sort menu's rows in order: maps of "name", "label" and "current".
    Q_PROPERTY(QVariantList sortRows READ sortRows NOTIFY sortChanged)

public:
    static constexpr qint64 searchDebounceMs = 200;

    explicit CustomAppBarPresenter(CustomAppBarDependencies dependencies, QObject* parent = nullptr);

    [[nodiscard]] bool searchEnabled() const;
    [[nodiscard]] static QString searchHint() { return QStringLiteral("Search"); }
    [[nodiscard]] QString searchFieldText() const { return m_searchText; }
    [[nodiscard]] bool showCompleted() const;
    [[nodiscard]] bool editMode() const;
    [[nodiscard]] QString editTooltip() const;
    [[nodiscard]] bool sortActive() const;
    [[nodiscard]] QString sortMode() const;
    [[nodiscard]] QVariantList sortRows() const;

    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void searchEdited(const QString& text);
    Q_INVOKABLE void submitSearchNow();
    Q_INVOKABLE void closeSearch();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void toggleShowCompleted();
    Q_INVOKABLE void toggleEditMode();
    Q_INVOKABLE void chooseSortMode(const QString& name);

    // The mode header's first callback, just before it reports a mode change.
    void handleReachedMaxHeight();
    // The mode header's second callback: the board shown when the segment was tapped, the chosen
    // mode, and the header's printer group and station.
    void changeCategoryType(const OrderLoaded& orderState, SelectedCategoryType categoryType,
                            std::optional<PrinterGroupEntity> selectedPrinterGroup,
                            std::optional<CategoryKdsEntity> selectedCategoryKds);

Q_SIGNALS:
    void searchEnabledChanged();
    void showCompletedChanged();
    void editModeChanged();
    void sortChanged();
    // Hide the dashboard's scroll buttons: the mode header is about to change the mode.
    void reachedMaxHeight();
    void clearSearchField();
    void focusSearchField();

private:
    CustomAppBarDependencies m_deps;
    QString m_searchText;
    ScopedTimer m_debounce;
    bool m_lastSearchEnabled = false;
};

}  // namespace kds
