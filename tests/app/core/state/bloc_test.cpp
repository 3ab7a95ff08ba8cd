#include "counter_bloc.h"

#include "support/printers.h"
#include "support/task_runner.h"

#include <gtest/gtest.h>

#include <memory>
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

}  // namespace
}  // namespace kds
