#include "counter_bloc.h"

#include "support/printers.h"
#include "support/task_runner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kds {
namespace {

using test::CounterBloc;
using test::CounterState;
using test::Gate;
using test::processPostedEvents;

class BlocTest : public testing::Test {
protected:
    std::vector<CounterState> seen() const { return m_seen; }

    Gate<int> m_source;
    std::unique_ptr<CounterBloc> m_bloc = std::make_unique<CounterBloc>(m_source);

private:
    std::vector<CounterState> m_seen;
    Subscription m_subscription = m_bloc->listen([this](const CounterState& s) { m_seen.push_back(s); });
};

TEST_F(BlocTest, AddIsPostedNotRunInsideTheCall) {
    m_bloc->add(test::Increment{1});
    m_bloc->add(test::Increment{2});
    EXPECT_EQ(m_bloc->state().value, 0);

    processPostedEvents();

    EXPECT_EQ(seen(), (std::vector<CounterState>{{1, false}, {3, false}}));
    EXPECT_EQ(m_bloc->property("value").toInt(), 3);
}

TEST_F(BlocTest, SeveralHandlersWaitAtOnceAndReadTheStateAfterWaiting) {
    m_bloc->add(test::Load{});
    m_bloc->add(test::Load{});
    processPostedEvents();
    EXPECT_EQ(m_source.waiting(), 2);
    EXPECT_TRUE(m_bloc->state().loading);

    m_bloc->add(test::Increment{100});
    processPostedEvents();
    m_source.open(5);

    // Each resumed handler added to what was there, including the increment made while
    // both were waiting.
    EXPECT_EQ(m_bloc->state(), (CounterState{110, false}));
    EXPECT_EQ(seen().front(), (CounterState{0, true}));
}

TEST_F(BlocTest, CloseDropsWaitingHandlersAndQueuedEvents) {
    m_bloc->add(test::Load{});
    processPostedEvents();
    m_bloc->add(test::Increment{1});
    m_bloc->close();
    m_bloc->add(test::Increment{1});
    processPostedEvents();
    m_source.open(5);

    EXPECT_EQ(m_bloc->state(), (CounterState{0, true}));
    EXPECT_EQ(seen().size(), 1u);
}

TEST_F(BlocTest, AnEmitterIsDeadOnceItsHandlerFinished) {
    m_bloc->add(test::Leak{});
    processPostedEvents();
    ASSERT_TRUE(m_bloc->leaked);
    EXPECT_FALSE(m_bloc->leaked->isLive());

    (*m_bloc->leaked)(CounterState{42, false});

    EXPECT_EQ(m_bloc->state().value, 0);
    EXPECT_TRUE(seen().empty());
}

TEST_F(BlocTest, ExceptionsInHandlersAreCaughtAndTheBlocGoesOn) {
    m_bloc->add(test::Explode{});
    processPostedEvents();
    EXPECT_EQ(m_bloc->state().value, -1);

    m_bloc->add(test::ExplodeLater{});
    processPostedEvents();
    m_source.fail(std::runtime_error("source failed"));
    EXPECT_FALSE(m_bloc->leaked->isLive());

    m_bloc->add(test::Increment{2});
    processPostedEvents();
    EXPECT_EQ(m_bloc->state().value, 1);
}

TEST_F(BlocTest, AHandlerWaitingWhenTheBlocIsDestroyedResumesHarmlessly) {
    m_bloc->add(test::Load{});
    processPostedEvents();
    ASSERT_EQ(m_source.waiting(), 1);

    m_bloc.reset();
    m_source.open(5);
    SUCCEED();
}

TEST_F(BlocTest, EventsWithoutAHandlerAreIgnored) {
    m_bloc->add(test::Unhandled{});
    processPostedEvents();
    EXPECT_TRUE(seen().empty());
}

// ---- Event families and the change hook ----------------------------------------------

struct TapEvent {
    using EventBases = kds::EventBases<TapEvent>;
};
struct MarkTap : TapEvent {
    int id = 0;
};
struct OtherTap : TapEvent {};
struct NotATap {};

// Records which handler ran for what, and what the change hook saw.
class FamilyBloc final : public Bloc<int> {
public:
    FamilyBloc() : Bloc(0) {
        on(&FamilyBloc::onMark);
        on(&FamilyBloc::onAnyTap);
        on(&FamilyBloc::onNotATap);
    }

    std::vector<std::string> log;
    std::vector<std::pair<int, int>> changes;
    std::vector<int> stateSeenByHook;

protected:
    void onChange(const int& current, const int& next) override {
        changes.emplace_back(current, next);
        stateSeenByHook.push_back(state());
    }

private:
    QCoro::Task<void> onMark(const MarkTap& event, Emitter<int> emit) {
        log.push_back("mark " + std::to_string(event.id));
        emit(event.id);
        co_return;
    }
    QCoro::Task<void> onAnyTap(const TapEvent& event, Emitter<int> emit) {
        (void)event;
        log.push_back("any tap");
        emit(emit.state());  // equal: no change, no hook
        co_return;
    }
    QCoro::Task<void> onNotATap(const NotATap&, Emitter<int> emit) {
        log.push_back("not a tap");
        emit(-1);
        co_return;
    }
};

TEST(BlocFamilyTest, AHandlerOnABaseRunsForTheWholeFamilyAfterHandlersRegisteredBeforeIt) {
    FamilyBloc bloc;
    std::vector<int> published;
    Subscription subscription = bloc.listen([&](const int& s) { published.push_back(s); });

    bloc.add(MarkTap{{}, 7});
    bloc.add(OtherTap{});
    bloc.add(NotATap{});
    bloc.add(TapEvent{});
    processPostedEvents();

    EXPECT_EQ(bloc.log, (std::vector<std::string>{"mark 7", "any tap", "any tap", "not a tap", "any tap"}));
    EXPECT_EQ(published, (std::vector<int>{7, -1}));
}

TEST(BlocFamilyTest, TheChangeHookSeesEachChangeBeforeItIsPublished) {
    FamilyBloc bloc;
    std::vector<int> hookCallsSeenByListener;
    Subscription subscription =
        bloc.listen([&](const int&) { hookCallsSeenByListener.push_back(static_cast<int>(bloc.changes.size())); });

    bloc.add(MarkTap{{}, 3});
    bloc.add(MarkTap{{}, 3});
    bloc.add(NotATap{});
    processPostedEvents();

    // The second mark emits an equal state: no hook, no publication.
    EXPECT_EQ(bloc.changes, (std::vector<std::pair<int, int>>{{0, 3}, {3, -1}}));
    EXPECT_EQ(bloc.stateSeenByHook, (std::vector<int>{0, 3}));
    EXPECT_EQ(hookCallsSeenByListener, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace kds
