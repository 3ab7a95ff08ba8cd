/*
 * Checks that the whole container can be set up once, that a second set-up throws
 * std::logic_error, and that a reset makes set-up possible again.
 */
#include "injections/injection_container.h"

#include "injections/service_locator.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kds {
namespace {

class InjectionContainerTest : public ::testing::Test {
protected:
    // Resets beforehand too, since registrations left by another test in the process would make
    // set-up throw.
    void SetUp() override { InjectionContainer::resetForTesting(); }
    void TearDown() override { InjectionContainer::resetForTesting(); }
};

TEST_F(InjectionContainerTest, SetsUpOncePerProcess) {
    EXPECT_NO_THROW(InjectionContainer::setupContainer());
    EXPECT_THROW(InjectionContainer::setupContainer(), std::logic_error);
}

TEST_F(InjectionContainerTest, ResetAllowsAFreshSetUp) {
    InjectionContainer::setupContainer();
    InjectionContainer::resetForTesting();
    EXPECT_NO_THROW(InjectionContainer::setupContainer());
}

}  // namespace
}  // namespace kds
