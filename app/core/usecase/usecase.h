#pragma once

#include "core/errors/result.h"

#include <QCoro/QCoroTask>

namespace kds {

// Base of the use cases that take one parameter (an id, a list of ids, an entity or a
// parameters record). A concrete use case holds one repository and forwards `call` to one
// of its operations, passing the result on unchanged.
template <class Type, class Params>
class Usecase {
public:
    virtual ~Usecase() = default;
    virtual QCoro::Task<Result<Type>> call(Params params) = 0;
};

// Base of the use cases that take nothing.
template <class Type>
class UsecaseNoParams {
public:
    virtual ~UsecaseNoParams() = default;
    virtual QCoro::Task<Result<Type>> call() = 0;
};

}  // namespace kds
