#include "core/state/cubit.h"

#include "support/printers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kds {
namespace {

class NumberCubit : public Cubit<int> {
public:
    NumberCubit() : Cubit(0) {}
    void set(int value) { emit(value); }
    void again() { reannounce(); }
    int closes = 0;

protected:
    void onClose() override { ++closes; }
};

TEST(Cubit, DropsAStateEqualToTheCurrentOne) {
    NumberCubit cubit;
    QSignalSpy changed(&cubit, &StateHolderBase::stateChanged);
    std::vector<int> seen;
    const Subscription subscription = cubit.listen([&](int state) { seen.push_back(state); });

    cubit.set(0);
    cubit.set(1);
    cubit.set(1);
    cubit.set(2);
    cubit.again();

    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(cubit.state(), 2);
}

TEST(Cubit, ListenersRunInOrderAndStopWhenTheirSubscriptionGoes) {
    NumberCubit cubit;
    std::vector<QString> seen;
    Subscription first = cubit.listen([&](int state) { seen.push_back(QStringLiteral("a%1").arg(state)); });
    const Subscription failing = cubit.listen([&](int) { throw std::runtime_error("listener failed"); });
    const Subscription second = cubit.listen([&](int state) { seen.push_back(QStringLiteral("b%1").arg(state)); });

    cubit.set(1);
    first.reset();
    cubit.set(2);

    EXPECT_EQ(seen, (std::vector<QString>{"a1", "b1", "b2"}));
}

TEST(Cubit, CloseEndsEverything) {
    NumberCubit cubit;
    QSignalSpy closed(&cubit, &StateHolderBase::closed);
    int calls = 0;
    const Subscription subscription = cubit.listen([&](int) { ++calls; });
    const Liveness live = cubit.liveness();

    cubit.close();
    cubit.close();
    cubit.set(5);

    EXPECT_TRUE(cubit.isClosed());
    EXPECT_FALSE(live.isLive());
    EXPECT_EQ(cubit.state(), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(cubit.closes, 1);
    EXPECT_EQ(closed.count(), 1);
}

TEST(Cubit, LivenessAndSubscriptionsOutliveTheHolder) {
    auto cubit = std::make_unique<NumberCubit>();
    const Liveness live = cubit->liveness();
    Subscription subscription = cubit->listen([](int) {});
    EXPECT_TRUE(live.isLive());
    cubit.reset();
    EXPECT_FALSE(live.isLive());
    subscription.reset();
}

}  // namespace
}  // namespace kds
