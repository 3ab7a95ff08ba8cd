#pragma once

#include <QtGlobal>

#include <cmath>
#include <variant>

namespace kds {

// A JSON number that keeps whether it was whole or real, so that a floor-plan size read as
// 120 is written back as 120 and one read as 120.5 (or 120.0) as a real.
//
// Equality is numeric: 3 equals 3.0, as the server's loose typing means the same number.
class NumberValue {
public:
    constexpr NumberValue() = default;
    constexpr NumberValue(qint64 value) : m_value(value) {}       // NOLINT: implicit on purpose
    constexpr NumberValue(int value) : m_value(qint64{value}) {}  // NOLINT
    constexpr NumberValue(double value) : m_value(value) {}       // NOLINT

    [[nodiscard]] constexpr bool isInteger() const { return std::holds_alternative<qint64>(m_value); }
    // The whole value; only meaningful when isInteger().
    [[nodiscard]] constexpr qint64 integer() const {
        return isInteger() ? std::get<qint64>(m_value) : static_cast<qint64>(std::get<double>(m_value));
    }
    [[nodiscard]] constexpr double toDouble() const {
        return isInteger() ? static_cast<double>(std::get<qint64>(m_value)) : std::get<double>(m_value);
    }

    [[nodiscard]] bool operator==(const NumberValue& other) const {
        if (isInteger() && other.isInteger()) {
            return std::get<qint64>(m_value) == std::get<qint64>(other.m_value);
        }
        if (!isInteger() && !other.isInteger()) {
            return std::get<double>(m_value) == std::get<double>(other.m_value);
        }
        const qint64 whole = isInteger() ? std::get<qint64>(m_value) : std::get<qint64>(other.m_value);
        const double real = isInteger() ? std::get<double>(other.m_value) : std::get<double>(m_value);
        // Compare exactly: only a real that is precisely this whole number equals it.
        if (!std::isfinite(real) || real != std::trunc(real) || real < -9.2233720368547758e18
            || real >= 9.2233720368547758e18) {
            return false;
        }
        return static_cast<qint64>(real) == whole;
    }

private:
    std::variant<qint64, double> m_value{qint64{0}};
};

}  // namespace kds
