// The tape reader's check, which start-up runs: it passes against the library the reader was
// built with and names each way another version could keep its documents otherwise.

#include "core/json/json.h"

#include "support/json_tape_stand_ins.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <optional>

namespace kds {
namespace {

// The check start-up runs passes against the library the reader was built with, and names
// each way another version could keep its documents otherwise, with the library and its version.
TEST(JsonTapeReader, TheLayoutCheckTellsALibraryThatKeepsItsDocumentsOtherwise) {
    EXPECT_EQ(checkJsonTapeLayout(), std::nullopt);

    const struct {
        const char* name;
        JsonTapeDocument document;
        const char* says;
    } cases[] = {
        {"string buffer first", test::tapeAndStringsSwapped, "where a parsed document keeps its tape and its strings"},
        {"a member before the tape", test::memberBeforeTheTape, "where a parsed document keeps its tape and its strings"},
        {"ends and counts swapped", test::endsAndCountsSwapped, "at the root: the library counts 15 in it, the reader "},
        {"lengths of 16 bits", test::lengthsOfSixteenBits, "at /id: the library reads a string of 2 bytes"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const std::optional<QString> refused = checkJsonTapeLayout(each.document);
        ASSERT_TRUE(refused.has_value());
        EXPECT_TRUE(refused->contains(QString::fromStdString(test::simdjsonNameAndVersion()))) << refused->toStdString();
        EXPECT_TRUE(refused->contains(QLatin1String(each.says))) << refused->toStdString();
    }
}

}  // namespace
}  // namespace kds
