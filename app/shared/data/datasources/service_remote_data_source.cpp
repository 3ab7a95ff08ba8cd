#include "shared/data/datasources/service_remote_data_source.h"

#include "core/errors/exceptions.h"
#include "core/services/api_service.h"
#include "core/utils/response_util.h"
#include "shared/data/models/model_read_error.h"

#include <utility>

namespace kds {

QCoro::Task<QList<ServiceModel>> ServiceRemoteDataSourceImpl::getServices(std::optional<QString> accessToken) {
    ApiRequestOptions options;
    options.token = std::move(accessToken);
    auto response =
        co_await APIService::instance().request(QStringLiteral("service"), APIMethodType::get, std::move(options));

    const bool usable = response && response->statusCode >= 200 && response->statusCode <= 300;
    const std::optional<JsonValue> body = usable ? response->data() : std::nullopt;
    if (!body) {
        throw ServerException(QStringLiteral("Failed to fetch services, invalid response status code: ")
                                  + (response ? QString::number(response->statusCode) : QStringLiteral("null")),
                              response ? std::optional<int>(response->statusCode) : std::nullopt);
    }
    if (!body->is_object()) {
        throw ModelReadError(QStringLiteral("The services answer is not a map"));
    }
    QList<ServiceModel> services;
    const std::optional<JsonValue> result = jsonField(*body, "result");
    if (!result) {
        co_return services;
    }
    const std::optional<JsonObject> records = asObject(*result);
    if (!records) {
        throw ModelReadError(QStringLiteral("The services \"result\" is not a map"));
    }
    services =
        ResponseUtil::parseOrdinalMap(*records, [](const JsonValue& record) { return ServiceModel::fromMap(record); });
    co_return services;
}

}  // namespace kds
