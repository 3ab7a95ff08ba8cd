#pragma once

#include <QString>

#include <stdexcept>

namespace kds {

// Raised by a model reader when a record breaks one of its strict rules (a key that must be
// a text is not, a required whole number is missing, the record is not a map). Readers never
// catch it; the caller decides: the sign-in preload fails, a stored session is not restored.
class ModelReadError : public std::runtime_error {
public:
    explicit ModelReadError(const QString& message);

    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace kds
