#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace kds {

// Decodes standard base64 with padding and refuses anything else: a length that is not a
// multiple of four, a character outside the alphabet, misplaced or excess '=', and unused
// trailing bits that are not zero. Qt's own decoder skips or tolerates much of this, which
// would let a damaged stored value decode to something quietly different.
[[nodiscard]] inline std::optional<QByteArray> decodeBase64Strict(QByteArrayView text) {
    const auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };

    const qsizetype length = text.size();
    if (length % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    if (length > 0 && text[length - 1] == '=')
        ++padding;
    if (length > 1 && text[length - 2] == '=')
        ++padding;

    QByteArray out;
    out.reserve(length / 4 * 3);
    for (qsizetype i = 0; i < length; i += 4) {
        const bool last = i + 4 == length;
        const qsizetype dataChars = last ? 4 - padding : 4;
        quint32 group = 0;
        for (qsizetype j = 0; j < 4; ++j) {
            int v = 0;
            if (j < dataChars) {
                v = value(text[i + j]);
                if (v < 0)
                    return std::nullopt;
            }
            group = (group << 6) | quint32(v);
        }
        out.append(char((group >> 16) & 0xFF));
        if (dataChars > 2)
            out.append(char((group >> 8) & 0xFF));
        if (dataChars > 3)
            out.append(char(group & 0xFF));
        // The bits the padding stands in for must be zero, so every byte string has one text.
        if (dataChars == 2 && (group & 0xFFFF) != 0)
            return std::nullopt;
        if (dataChars == 3 && (group & 0xFF) != 0)
            return std::nullopt;
    }
    return out;
}

}  // namespace kds
