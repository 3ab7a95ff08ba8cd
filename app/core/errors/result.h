#pragma once

#include "core/errors/failures.h"

#include <expected>

namespace kds {

// What repositories and use cases return: the value, or the failure that stopped it.
template <class T>
using Result = std::expected<T, Failure>;

}  // namespace kds
