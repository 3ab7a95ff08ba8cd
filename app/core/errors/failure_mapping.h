#pragma once

#include "core/errors/failures.h"

namespace kds {

// How a repository turns what its data source threw into the failure it returns.
enum class FailureMapping {
    // ServerException (APIMessageException included) → ServerFailure, UnknownException →
    // NetworkFailure or UnknownFailure, an HTTP client error → TokenFailure.
    standard,
    // As standard, but an APIMessageException keeps the server's words as APIMessageFailure.
    apiMessage,
    // As standard, but an HTTP client error without an answer (no connection, a time-out)
    // is a NetworkFailure, which sends a sign-in offline.
    signIn,
};

// The failure of the exception being handled; call from inside a catch block only. Any
// other exception is a fault of ours: an UnknownFailure, never a NetworkFailure (which
// would have the board queue the action or the sign-in go offline).
[[nodiscard]] Failure failureOfCurrentException(FailureMapping mapping);

}  // namespace kds
