#include "signin_routes.h"

namespace kds::backoffice {

SignInFixture demoSignInFixture() {
    SignInFixture fixture;
    fixture.branches = sampleBranches();
    fixture.accounts = {
        // The head chef of the Bondi restaurant: one branch, signed in at once.
        SignInAccount{QStringLiteral("chef@bondipier.com.au"), QStringLiteral("Grill&Chill-2024"), {12}},
        // The group's operations manager: chooses between the two branches.
        SignInAccount{QStringLiteral("ops@harbourside.com.au"), QStringLiteral("Harbour-Ops-77"), {12, 14}},
    };
    return fixture;
}

}  // namespace kds::backoffice
