#pragma once

#include <QString>

#include <optional>

namespace kds {

// Decodes the HTML character references that the back office leaves in product names,
// notes and other free text ("Fish &amp;amp; Chips", "Caf&eacute;", "&#8211;").
//
// A reference is "&" + body + ";" where the body is either "#" with decimal or hexadecimal
// digits or a name of 2 to 32 letters and digits that starts with a letter. Text is decoded
// in up to three passes, so doubly and triply encoded text comes out clean while a fourth
// level of encoding survives. Anything that does not decode is left exactly as it was.
//
// Safe to call from any thread: it keeps no mutable state.
class HtmlUtil final {
public:
    HtmlUtil() = delete;

    // Text without "&" comes back as the same (shared) string, without copying.
    [[nodiscard]] static QString decodeEntities(const QString& text);
    [[nodiscard]] static std::optional<QString> decodeEntities(const std::optional<QString>& text);
};

}  // namespace kds
