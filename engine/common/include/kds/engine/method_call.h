/*
 * A method name with one argument value, compared member by member.
 */
#pragma once

#include "kds/engine/value.h"

#include <string>

namespace kds::engine {

struct MethodCall {
    std::string method;
    Value arguments;
    bool operator==(const MethodCall&) const = default;
};

}  // namespace kds::engine
