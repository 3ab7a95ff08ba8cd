#include "reference_data_routes.h"

#include "auth_store.h"
#include "route_table.h"
#include "signin_routes.h"

#include <functional>

namespace kds::backoffice {

namespace {

struct Endpoint {
    const char* path;
    QByteArray (*result)(const SampleBranch&);
};

constexpr Endpoint kEndpoints[] = {
    {"branch/current", branchRecordJson},
    {"printer-group", printerGroupsJson},
    {"config/kitchen-config", kitchenConfigJson},
    {"note", notesJson},
    {"course-alias", courseAliasesJson},
    {"category-kds", kdsCategoriesJson},
    {"category", menuCategoriesJson},
    {"area", areasJson},
    {"table", tablesJson},
    {"service", servicesJson},
};

}  // namespace

QStringList referenceDataPaths() {
    QStringList paths;
    for (const Endpoint& endpoint : kEndpoints) {
        paths.append(QString::fromLatin1(endpoint.path));
    }
    return paths;
}

void addReferenceDataRoutes(RouteTable& routes, const AuthStore& store, std::shared_ptr<const SignInState> state) {
    for (const Endpoint& endpoint : kEndpoints) {
        routes.add("GET", QString::fromLatin1(endpoint.path),
                   [&store, state, result = endpoint.result](const RecordedRequest& request) {
                       const auto token = bearerToken(request.header("authorization").value_or(QByteArray()));
                       if (!token || !store.acceptsAccessToken(*token)) {
                           return HttpAnswer::error(401, QStringLiteral("Unauthenticated."));
                       }
                       const SampleBranch* branch = state->branchFor(*token);
                       if (branch == nullptr) {
                           return HttpAnswer::error(404, QStringLiteral("Branch not found"));
                       }
                       return HttpAnswer::success(result(*branch));
                   });
    }
}

}  // namespace kds::backoffice
