#pragma once

// The board's grouping section (GroupByCategoryGridSection.qml): it runs the section's
// pipeline (board_section_pipeline.h) over the shown board and hands the result to the
// pagination, which packs the cards into pages of columns; the columns of the current page
// are what the grid draws.
//
// The pipeline runs again when what it reads changes: every board the board shows, the
// station, the show-completed choices, the search text or its on/off (not other search
// changes), the ticket text scale, the device's display overrides, the session, and the
// board area's size. Pagination ignores a run whose inputs lay the board out as the last
// one did, so a run that changes nothing costs little and redraws nothing.
//
// QML reads:
//   hasTickets   false: the mode's empty text is shown instead of the grid
//   emptyText    "No orders available", "No hold orders available", "No recent orders
//                available"
//   columnCount, columnWidth, columnGap, textScale
// and tells the board area's size with setViewport(screen width, board width, board
// height). The current page's cards reach the grid through BoardColumnsModel.

#include "core/state/state_holder.h"
#include "core/time/scheduler.h"
#include "features/orders/presentation/bloc/order_state.h"
#include "features/orders/presentation/helpers/order_search.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QObject>
#include <QString>

#include <optional>

namespace kds {

class KdsSettingsCubit;
class OrderPaginationCubit;
class OrderSearchCubit;
class SelectedCategoryKdsCubit;
class ShowCompletedCubit;
class TicketTextScaleCubit;

struct BoardSectionDependencies {
    // All must outlive the presenter (the container's holders do).
    StateHolder<OrderState>* board = nullptr;
    StateHolder<UserInformationState>* session = nullptr;
    SelectedCategoryKdsCubit* selectedCategory = nullptr;
    KdsSettingsCubit* kdsSettings = nullptr;
    TicketTextScaleCubit* textScale = nullptr;
    ShowCompletedCubit* showCompleted = nullptr;
    OrderSearchCubit* search = nullptr;
    OrderPaginationCubit* pagination = nullptr;
    ClockPtr clock;
};

class BoardSectionPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasTickets READ hasTickets NOTIFY contentChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY contentChanged)
    Q_PROPERTY(int columnCount READ columnCount NOTIFY layoutChanged)
    Q_PROPERTY(qreal columnWidth READ columnWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal columnGap READ columnGap CONSTANT)
    Q_PROPERTY(qreal textScale READ textScale NOTIFY layoutChanged)

public:
    static constexpr double kColumnGap = 6.0;

    explicit BoardSectionPresenter(BoardSectionDependencies dependencies, QObject* parent = nullptr);
    ~BoardSectionPresenter() override;

    // screenWidth decides the column count, boardWidth and boardHeight the columns' size;
    // uiScale is the theme's scale of 1.
    Q_INVOKABLE void setViewport(qreal screenWidth, qreal boardWidth, qreal boardHeight, qreal uiScale);

    [[nodiscard]] bool hasTickets() const { return m_hasTickets; }
    [[nodiscard]] QString emptyText() const { return m_emptyText; }
    [[nodiscard]] int columnCount() const { return m_columnCount; }
    [[nodiscard]] qreal columnWidth() const { return m_columnWidth; }
    [[nodiscard]] static qreal columnGap() { return kColumnGap; }
    // The ticket text scale the cards were packed with.
    [[nodiscard]] qreal textScale() const { return m_textScale; }

    // Runs the pipeline on the shown board now (nothing without one).
    void rebuild();
    // How many runs reached the pagination, for tests and benchmarks.
    [[nodiscard]] int runs() const { return m_runs; }
    // How many times the search has lowered a ticket's texts, for tests and benchmarks.
    [[nodiscard]] qsizetype searchTextsLowered() const { return m_searchIndex.loweredCount(); }

Q_SIGNALS:
    void contentChanged();
    void layoutChanged();

private:
    void onSearchChanged();

    BoardSectionDependencies m_deps;
    Subscription m_boardStates;
    OrderSearchIndex m_searchIndex;
    std::optional<std::pair<bool, QString>> m_lastSearch;

    qreal m_screenWidth = 0;
    qreal m_boardWidth = 0;
    qreal m_boardHeight = 0;
    qreal m_uiScale = 1;

    bool m_hasTickets = false;
    QString m_emptyText;
    int m_columnCount = 3;
    qreal m_columnWidth = 0;
    qreal m_textScale = 1;
    int m_runs = 0;
};

}  // namespace kds
