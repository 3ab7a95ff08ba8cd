#pragma once

// Small JSON texts the back office writes, with keys in the order they are given.

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

namespace kds::backoffice {

// A JSON string literal for text, quoted and escaped.
[[nodiscard]] QByteArray jsonString(const QString& text);

// A flat object of text members, in the order given; absent values are written as null.
[[nodiscard]] QByteArray jsonTextObject(std::initializer_list<std::pair<const char*, std::optional<QString>>> members);

}  // namespace kds::backoffice
