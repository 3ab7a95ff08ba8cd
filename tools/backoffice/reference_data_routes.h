#pragma once

// The reference data of the signed-in branch: "branch/current", "printer-group",
// "config/kitchen-config", "note", "course-alias", "category-kds", "category", "area",
// "table" and "service", each a GET answered in the success envelope. They need a bearer
// access token that the AuthStore accepts (401 in the error envelope otherwise) and serve
// the branch that token was handed out for.

#include <QStringList>

#include <memory>

namespace kds::backoffice {

class AuthStore;
class RouteTable;
struct SignInState;

// The paths these routes answer, in the order a sign-in fetches them ("service" last).
[[nodiscard]] QStringList referenceDataPaths();

void addReferenceDataRoutes(RouteTable& routes, const AuthStore& store, std::shared_ptr<const SignInState> state);

}  // namespace kds::backoffice
