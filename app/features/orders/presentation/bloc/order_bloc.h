#pragma once

// The state holder of the kitchen board, one for the process.
//
// It follows the signed-in session (the offline queue's scope, the end of the session),
// fetches the board's current, held and recent tickets, keeps them fresh (a silent refetch
// 480 seconds after every fetch that shows or confirms the board, re-arming itself; a
// failed fetch retried after 3, 5, 10 and then every 30 seconds), shows the board saved
// with the session when the server cannot be reached, merges the tickets the socket pushes
// and plays the new-ticket tone, and changes the board's mode.
//
// Handlers of different events run side by side: while one waits for the server, others
// go on. A fetch therefore numbers itself (a newer fetch, a restored board or the end of
// the session makes an older one drop its result), runs at most one silent fetch at a time
// with at most one more waiting, and parks pushed tickets so that a fetch answered before
// a push does not lose it. While the offline queue holds active requests a fetch result is
// never shown over a loaded board: the queue is flushed, and its flushed event brings the
// next silent fetch.
//
// Every board it emits is a new OrderLoaded; before it is published the selection is
// brought in line with it.

#include "core/state/bloc.h"
#include "core/time/scheduler.h"
#include "features/orders/domain/usecases/saved_board_reader.h"
#include "features/orders/presentation/bloc/order_bloc_usecases.h"
#include "features/orders/presentation/bloc/order_event.h"
#include "features/orders/presentation/bloc/order_state.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/helpers/ordered_map.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QCoro/QCoroTask>

#include <array>
#include <memory>
#include <optional>

namespace kds {

class AudioService;
class InternetConnectionStatusService;
class OfflineRequestQueue;
class OrderSelectionManagerCubit;
class SelectedCategoryKdsCubit;

// The session holder (UserInformationCubit), through its base.
using UserInformationSource = StateHolder<UserInformationState>;

struct OrderBlocDependencies {
    std::shared_ptr<OrderSelectionManagerCubit> selection;
    std::shared_ptr<UserInformationSource> userInformation;
    std::shared_ptr<SelectedCategoryKdsCubit> selectedCategoryKds;
    OrderBlocUsecases usecases;
    // Empty: there is never a saved board.
    SavedBoardReader savedBoard;

    // The process-wide services when left null; they must outlive the bloc.
    OfflineRequestQueue* queue = nullptr;
    InternetConnectionStatusService* connectivity = nullptr;
    AudioService* audio = nullptr;
    SchedulerPtr scheduler;
    ClockPtr clock;
};

class OrderBloc final : public Bloc<OrderState> {
    Q_OBJECT

public:
    static constexpr qint64 kPeriodicRefetchMs = 480'000;
    // The n-th retry since the last success waits the n-th delay; the last repeats.
    static constexpr std::array<qint64, 4> kRetryDelaysMs{3'000, 5'000, 10'000, 30'000};

    explicit OrderBloc(OrderBlocDependencies dependencies, QObject* parent = nullptr);
    ~OrderBloc() override;

    [[nodiscard]] static qint64 retryDelayMs(int attempt);

    // Bookkeeping, for the views' diagnostics and for tests.
    [[nodiscard]] bool isFetching() const { return m_isFetching; }
    [[nodiscard]] bool hasPendingRefetch() const { return m_pendingRefetch; }
    [[nodiscard]] int retryAttempt() const { return m_retryAttempt; }
    [[nodiscard]] bool isRetryScheduled() const;
    [[nodiscard]] bool isPeriodicRefetchScheduled() const;

protected:
    void onChange(const OrderState& current, const OrderState& next) override;
    void onClose() override;

private:
    using Emit = Emitter<OrderState>;

    // The three fetches' lists, none when any of them failed or threw.
    struct ServerLists {
        QList<OrderEntity> current;
        QList<OrderEntity> hold;
        QList<OrderEntity> recent;
    };

    QCoro::Task<void> onInitialFetch(const OrderInitialFetchEvent& event, Emit emit);
    QCoro::Task<void> onChangedCategoryType(const OrderOnChangedCategoryTypeEvent& event, Emit emit);
    QCoro::Task<void> onReceiveTicketsFromSocket(const OrderReceiveTicketsSocketEvent& event, Emit emit);
    QCoro::Task<void> onConnectionLost(const OrderConnectionLostEvent& event, Emit emit);
    QCoro::Task<void> onAnyAction(const OrderActionEvent& event, Emit emit);
    QCoro::Task<void> onRestoreBoard(const OrderRestoreBoardEvent& event, Emit emit);
    QCoro::Task<void> onSessionEnded(const OrderSessionEndedEvent& event, Emit emit);

    void followSession(const UserInformationState& session);
    void startQueueFlush();
    void stopFetching();
    void schedulePeriodicRefetch();
    void scheduleRefetchRetry();
    void cancelRetry();
    [[nodiscard]] bool isLoadedNow() const { return std::holds_alternative<OrderLoaded>(state()); }
    [[nodiscard]] DateTime nowUtc() const;
    [[nodiscard]] DateTime nowLocal() const;

    // Shows the saved board when it is still wanted once it has been read: the handler is
    // running, no newer fetch began and no board is shown. True when it was shown.
    QCoro::Task<bool> restoreSavedBoard(Emit emit);
    QCoro::Task<std::optional<ServerLists>> loadOrders();
    [[nodiscard]] OrderLoaded savedBoardState(QList<OrderEntity> current, QList<OrderEntity> hold,
                                              QList<OrderEntity> recent) const;

    std::shared_ptr<OrderSelectionManagerCubit> m_selection;
    std::shared_ptr<UserInformationSource> m_userInformation;
    std::shared_ptr<SelectedCategoryKdsCubit> m_selectedCategoryKds;
    OrderBlocUsecases m_usecases;
    SavedBoardReader m_savedBoard;
    OfflineRequestQueue& m_queue;
    InternetConnectionStatusService& m_connectivity;
    AudioService& m_audio;
    SchedulerPtr m_scheduler;
    ClockPtr m_clock;

    int m_fetchGeneration = 0;
    bool m_isFetching = false;
    bool m_pendingRefetch = false;
    // Tickets pushed while a fetch runs, by id in order of arrival.
    OrderedMap<qint64, OrderEntity> m_socketBuffer;
    TimerHandle m_retryTimer;
    int m_retryAttempt = 0;
    TimerHandle m_periodicTimer;
    Subscription m_queueSubscription;
    Subscription m_sessionSubscription;
};

}  // namespace kds
