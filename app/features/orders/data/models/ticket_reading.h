#pragma once

// The value readers of the server's ticket JSON. The back office is loose about kinds (an id
// may come as 5 or "5", a flag as 1 or "1"), so nearly everything is read through the value's
// text form and falls back to none or a default. A key holding null is absent throughout:
// the readers take a member's value as JsonFields gives it, null when absent.
//
// Only the stage time is strict: a millisecond count beyond the range of DateTime raises
// ModelReadError, which fails the ticket or item being read.

#include <QList>
#include <QString>

#include <optional>
#include <string_view>

#include "core/json/json.h"
#include "core/time/date_time.h"
#include "shared/data/models/model_reading.h"

namespace kds::ticket_reading {

// Every reader gives none for null, which a record holds for many of its members: that is
// answered here, without a call.

// The text form parsed as a whole number: 5 and "5" give 5; 5.0, "5.0" and "x" give none.
[[nodiscard]] inline std::optional<qint64> integerOrNone(const JsonValue& value) {
    return value.is_null() ? std::nullopt : readInt(value);
}
[[nodiscard]] inline std::optional<qint64> readId(const JsonValue& value) {
    return integerOrNone(value);
}
[[nodiscard]] KDS_JSON_INLINE qint64 integerOrZero(const JsonValue& value) {
    const json_detail::IntRead read = json_detail::readIntInline(value);
    return read.found ? read.value : 0;
}
[[nodiscard]] inline std::optional<double> realOrNone(const JsonValue& value) {
    return value.is_null() ? std::nullopt : readDouble(value);
}
[[nodiscard]] KDS_JSON_INLINE double realOrZero(const JsonValue& value) {
    const json_detail::RealRead read = json_detail::readDoubleInline(value);
    return read.found ? read.value : 0.0;
}
// Texts are shared while the mapper's JsonTextSharing scope lives (see order_mapper.cpp).
[[nodiscard]] inline std::optional<QString> textOrNone(const JsonValue& value) {
    return value.is_null() ? std::nullopt : readSharedText(value);
}
[[nodiscard]] inline QString textOrEmpty(const JsonValue& value) {
    return textOrNone(value).value_or(QString());
}

namespace detail {
// Whether a stage stamp's text is a date text ("2024-05-01 ..."): a digit first and "-" fifth.
// Such a text holds no whole number, so it goes to the date reader without trying one.
[[nodiscard]] inline bool isDateTextShape(std::string_view text) {
    return text.size() > 4 && text[0] >= '0' && text[0] <= '9' && text[4] == '-';
}
// HtmlUtil::decodeEntities, the transform of decodedText, which the text table keeps once per text.
[[nodiscard]] QString decodedEntities(const QString& text);
[[nodiscard]] std::optional<DateTime> dateText(const JsonValue& value);
[[nodiscard]] std::optional<DateTime> stageTime(const JsonValue& value);
}  // namespace detail

// The text form with HTML character references decoded.
[[nodiscard]] inline std::optional<QString> decodedText(const JsonValue& value) {
    return value.is_null() ? std::nullopt : readSharedText(value, &detail::decodedEntities);
}

// An ISO-8601 date or date and time; without a zone a local time, with one a UTC time.
// A millisecond count or an unparsable text gives none.
[[nodiscard]] inline std::optional<DateTime> dateText(const JsonValue& value) {
    return value.is_null() ? std::nullopt : detail::dateText(value);
}
[[nodiscard]] std::optional<DateTime> dateText(const JsonValue& record, std::string_view key);

// A stage stamp: a whole number (or a text holding one) counts milliseconds since the epoch
// and is taken as a local time; anything else is read as a date text. A count outside the
// range of DateTime raises ModelReadError.
[[nodiscard]] inline std::optional<DateTime> stageTime(const JsonValue& value) {
    return value.is_null() ? std::nullopt : detail::stageTime(value);
}
[[nodiscard]] std::optional<DateTime> stageTime(const JsonValue& record, std::string_view key);

// `field = dateText(value)` and `field = stageTime(value)`, with a date text read into the
// field where it lies (see DateTime::parseIsoInto): a decode sets some twenty thousand stamps.
KDS_JSON_INLINE void setDateText(std::optional<DateTime>& field, const JsonValue& value) {
    if (value.is_string()) {
        std::uint32_t size = 0;
        const char* const bytes = JsonPayload::stringOf(value, size);
        DateTime::parseIsoInto(field, std::string_view(bytes, size));
    } else {
        model_reading::setField(field, dateText(value));
    }
}
KDS_JSON_INLINE void setStageTime(std::optional<DateTime>& field, const JsonValue& value) {
    if (value.is_string()) {
        // The length is set by the call, which must come first: the arguments of one call are
        // evaluated in no set order.
        std::uint32_t size = 0;
        const char* const bytes = JsonPayload::stringOf(value, size);
        const std::string_view text(bytes, size);
        if (detail::isDateTextShape(text)) {
            DateTime::parseIsoInto(field, text);
            return;
        }
    }
    model_reading::setField(field, stageTime(value));
}

// "H:M" as that hour and minute of 1 January of year 0, local; anything else gives none.
[[nodiscard]] std::optional<DateTime> timeOfDay(const JsonValue& value);

// A list of ids: the non-empty text forms of a list's non-null elements, first occurrences
// only, in list order; a single value gives a one-element list (an empty text none).
[[nodiscard]] QList<QString> idList(const JsonValue& value);

// The keys of an object in document order (none for anything else).
[[nodiscard]] QList<QString> objectKeys(const JsonValue& value);

}  // namespace kds::ticket_reading
