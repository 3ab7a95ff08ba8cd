// The kitchen configuration: the server's loose record, its defaults and its stored form.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model_test_support.h"
#include "shared/data/models/config_model.h"
#include "shared/data/models/model_read_error.h"
#include "shared/data/models/table_model.h"

namespace kds {
namespace {

using testing_models::read;
using testing_models::written;

// The document that read() parses is gone when this returns, so the model must stand on its own by
// then. A wrong root or a broken required key comes out as the reader's exception.
ConfigModel fromServer(const std::string& text) {
    return read(text, [](JsonValue v) { return ConfigModel::fromMap(v); });
}

// The stored form has its own reader because it spells some keys differently (is_env_fine_dining
// where the server sends POS_ENV) and is stricter about its flags.
ConfigModel fromStored(const std::string& text) {
    return read(text, [](JsonValue v) { return ConfigModel::fromMapHydrated(v); });
}

std::string stored(const ConfigModel& config) {
    return written(config, [](const ConfigModel& c, JsonWriter& w) { c.toMapHydrated(w); });
}

// The value is pasted in as raw JSON, so a text must bring its own quotes: 1 gives {"KEY":1},
// while \"1\" gives {"KEY":"1"}. The tables below rely on this to tell numbers from texts.
std::string withKey(const char* key, const char* value) {
    return std::string("{\"") + key + "\":" + value + "}";
}

TEST(ConfigDefaults, AnEmptyRecordGivesTheDefaults) {
    const ConfigModel config = fromServer("{}");
    EXPECT_FALSE(config.isEnvFineDining);
    EXPECT_FALSE(config.isKdsAllowEditTable);
    EXPECT_FALSE(config.isUsingStickTable);
    EXPECT_EQ(config.ticketKdsOverdue, 15);
    EXPECT_EQ(config.ticketKdsCriticalOverdue, 30);
    EXPECT_FALSE(config.isKdsPickUpAutoUpdate);
    EXPECT_FALSE(config.isOnlineOrderTrackingEnabled);
    EXPECT_EQ(config.kdsMaxHeight, std::nullopt);
    EXPECT_EQ(config.kdsShowService, std::nullopt);
    EXPECT_EQ(config.kdsShowDetailButton, std::nullopt);
    EXPECT_TRUE(config.tables.isEmpty());
    // Comparing whole models also covers fields the lines above leave out. The expected side goes
    // through fromEntity so that both sides are models.
    EXPECT_EQ(config, ConfigModel::fromEntity(ConfigEntity{}));
    // Defaults stand in for missing keys, not for a missing record: a root that is a list or null
    // throws.
    EXPECT_THROW((void)fromServer("[]"), ModelReadError);
    EXPECT_THROW((void)fromServer("null"), ModelReadError);
}

TEST(ConfigServerRead, FineDiningNeedsTheExactText) {
    EXPECT_TRUE(fromServer(withKey("POS_ENV", "\"FINEDINING\"")).isEnvFineDining);
    // Near misses in case, spacing or kind give false and do not throw.
    for (const char* value : {"\"finedining\"", "\" FINEDINING\"", "\"RETAIL\"", "1", "true"}) {
        EXPECT_FALSE(fromServer(withKey("POS_ENV", value)).isEnvFineDining) << value;
    }
}

TEST(ConfigServerRead, SwitchesAreOnOnlyForTheNumberOne) {
    struct Case {
        const char* value;
        bool on;
    };
    for (const char* key :
         {"KDS_ALLOW_EDIT_TABLE", "IS_USING_STICK_TABLE", "KDS_PICKUP_AUTO_UPDATE", "ONLINE_ORDER_TRACKING_ENABLE"}) {
        // The test is on the number's value, so 1.0 counts as 1, but the text "1" and the boolean
        // true leave the switch off.
        for (const Case& c : {Case{"1", true}, Case{"1.0", true}, Case{"\"1\"", false}, Case{"true", false},
                              Case{"0", false}, Case{"2", false}, Case{"null", false}}) {
            // Each record carries a single key, so the OR of the four fields shows whether that
            // key turned a switch on.
            const ConfigModel config = fromServer(withKey(key, c.value));
            const bool on = config.isKdsAllowEditTable || config.isUsingStickTable || config.isKdsPickUpAutoUpdate
                            || config.isOnlineOrderTrackingEnabled;
            EXPECT_EQ(on, c.on) << key << " = " << c.value;
        }
    }
}

TEST(ConfigServerRead, OverdueMinutesReadAsWholeNumbers) {
    struct Case {
        const char* value;
        qint64 overdue;
        qint64 critical;
    };
    // Whole numbers and their texts are taken. 20.5 is not rounded to 20 or 21: it counts as
    // unreadable, and each field falls back to its own default, 15 or 30.
    for (const Case& c : {Case{"20", 20, 20}, Case{"\"20\"", 20, 20}, Case{"20.5", 15, 30}, Case{"\"soon\"", 15, 30},
                          Case{"null", 15, 30}}) {
        EXPECT_EQ(fromServer(withKey("TICKET_KDS_OVERDUE", c.value)).ticketKdsOverdue, c.overdue) << c.value;
        EXPECT_EQ(fromServer(withKey("TICKET_KDS_CRITICAL_OVERDUE", c.value)).ticketKdsCriticalOverdue, c.critical)
            << c.value;
    }
}

TEST(ConfigServerRead, MaxHeightIsAPositiveReal) {
    struct Case {
        const char* value;
        std::optional<double> height;
    };
    // Zero and negative heights become "no height" instead of being kept or clamped, and so does
    // anything that is not a number or a numeric text.
    for (const Case& c :
         {Case{"1.5", 1.5}, Case{"\"1.5\"", 1.5}, Case{"2", 2.0}, Case{"0", std::nullopt}, Case{"-2", std::nullopt},
          Case{"\"\"", std::nullopt}, Case{"true", std::nullopt}, Case{"\"tall\"", std::nullopt}}) {
        EXPECT_EQ(fromServer(withKey("KDS_MAX_HEIGHT", c.value)).kdsMaxHeight, c.height) << c.value;
    }
}

TEST(ConfigServerRead, ThreeStateFlags) {
    struct Case {
        const char* value;
        std::optional<bool> flag;
    };
    // Texts are trimmed and compared without case, so " TRUE " is true. An unknown value stays
    // empty instead of becoming false. The real 1.0 is unknown here, although the switches above
    // accept it as 1.
    for (const Case& c : {Case{"true", true}, Case{"false", false}, Case{"\" TRUE \"", true}, Case{"\"0\"", false},
                          Case{"\"False\"", false}, Case{"1", true}, Case{"0", false}, Case{"1.0", std::nullopt},
                          Case{"\"yes\"", std::nullopt}, Case{"null", std::nullopt}}) {
        EXPECT_EQ(fromServer(withKey("KDS_SHOW_SERVICE", c.value)).kdsShowService, c.flag) << c.value;
        EXPECT_EQ(fromServer(withKey("KDS_SHOW_DETAIL_BUTTON", c.value)).kdsShowDetailButton, c.flag) << c.value;
    }
}

// Compared character for character, so spacing, key order and number forms all count: ids are
// texts, the height keeps its ".0" and an unset flag is written as null. The tests below also cut
// and replace pieces of this text by searching for it.
const char* kStoredFixture =
    R"({"is_env_fine_dining":true,"is_kds_allow_edit_table":true,"is_using_stick_table":false,)"
    R"("TICKET_KDS_OVERDUE":12,"TICKET_KDS_CRITICAL_OVERDUE":25,"KDS_PICKUP_AUTO_UPDATE":false,)"
    R"("ONLINE_ORDER_TRACKING_ENABLE":true,"kds_max_height":1.0,"KDS_SHOW_SERVICE":null,)"
    R"("KDS_SHOW_DETAIL_BUTTON":false,"tables":[{"id":"31","fk_branch":"12","fk_area":"4","name":"T1",)"
    R"("area_name":"Main","capacity":4,"shape":"square","width":1,"length":1,"position_x":0,"position_y":0,)"
    R"("rotation":null,"ordinal":1,"active":true}]})";

TEST(ConfigStoredForm, WritesKeysInOrderAndReadsBackEqual) {
    // The values come in the server's loose kinds: "12" must be stored as 12, the height "1" as
    // 1.0 and "0" as false. The stick table and pick-up switches are absent and must be stored as
    // false, and the absent service flag as null.
    const ConfigModel server =
        fromServer(R"({"POS_ENV":"FINEDINING","KDS_ALLOW_EDIT_TABLE":1,"TICKET_KDS_OVERDUE":"12",)"
                   R"("TICKET_KDS_CRITICAL_OVERDUE":25,"ONLINE_ORDER_TRACKING_ENABLE":1,"KDS_MAX_HEIGHT":"1",)"
                   R"("KDS_SHOW_DETAIL_BUTTON":"0"})");
    const TableModel table = read(R"({"id":31,"fk_branch":12,"fk_area":4,"name":"T1","area_name":"Main",)"
                                  R"("capacity":4,"shape":"square","width":1,"length":1,"position_x":0,)"
                                  R"("position_y":0,"ordinal":1,"active":"true"})",
                                  [](JsonValue v) { return TableModel::fromMap(v); });
    // The server record above has no tables, so the one table is joined on through copyWith before
    // the config is stored.
    const ConfigModel config = server.copyWith({table});
    EXPECT_EQ(stored(config), kStoredFixture);
    EXPECT_EQ(fromStored(kStoredFixture), config);
}

TEST(ConfigStoredForm, CopyWithReplacesOnlyTheTables) {
    const ConfigModel config = fromStored(kStoredFixture);
    // An empty list clears the tables; it does not mean "keep the old ones".
    const ConfigModel without = config.copyWith({});
    EXPECT_TRUE(without.tables.isEmpty());
    // Putting the tables back gives an equal config, which shows that no other compared field
    // changed on the way.
    EXPECT_EQ(without.copyWith(config.tables), config);
}

TEST(ConfigStoredForm, StrictFlagsAndLenientRest) {
    // Cuts from the key's opening quote through the next comma, so the rest is still valid JSON.
    // This suits a present key with a plain value and a comma after it. "tables" would be cut
    // inside its first row, and an unknown key makes erase throw.
    const auto withoutKey = [](const std::string& key) {
        std::string text = kStoredFixture;
        const std::string needle = "\"" + key + "\":";
        const auto start = text.find(needle);
        const auto end = text.find(',', start);
        text.erase(start, end - start + 1);
        return text;
    };
    // These five flags have no default in the stored form, so losing any one of them rejects the
    // whole record.
    for (const char* key : {"is_env_fine_dining", "is_kds_allow_edit_table", "is_using_stick_table",
                            "KDS_PICKUP_AUTO_UPDATE", "ONLINE_ORDER_TRACKING_ENABLE"}) {
        EXPECT_THROW((void)fromStored(withoutKey(key)), ModelReadError) << key;
    }
    EXPECT_EQ(fromStored(withoutKey("TICKET_KDS_OVERDUE")).ticketKdsOverdue, 15);
    EXPECT_EQ(fromStored(withoutKey("kds_max_height")).kdsMaxHeight, std::nullopt);

    std::string textFlag = kStoredFixture;
    // 28 is the length of the searched text: 22 for the quoted key, 1 for the colon, 5 for false.
    // If the fixture's value changes, the search text and this count must change together.
    textFlag.replace(textFlag.find("\"is_using_stick_table\":false"), 28, "\"is_using_stick_table\":\"0\"");
    EXPECT_THROW((void)fromStored(textFlag), ModelReadError);

    std::string textHeight = kStoredFixture;
    // A stored height must be a JSON number; the text "1" is accepted only from the server.
    textHeight.replace(textHeight.find("\"kds_max_height\":1.0"), 20, "\"kds_max_height\":\"1\"");
    EXPECT_THROW((void)fromStored(textHeight), ModelReadError);

    // No sign test on the stored height.
    std::string negative = kStoredFixture;
    negative.replace(negative.find("\"kds_max_height\":1.0"), 20, "\"kds_max_height\":-1");
    // The whole number -1 reads as the real -1.0, where the server reader turns a negative height
    // into an empty one.
    EXPECT_EQ(fromStored(negative).kdsMaxHeight, -1.0);
}

TEST(ConfigStoredForm, TablesSkipWhatIsNotAMap) {
    // Holds just the five required flags and stops after the "tables" key, so each case adds the
    // value and the closing brace.
    const std::string base = R"({"is_env_fine_dining":false,"is_kds_allow_edit_table":false,)"
                             R"("is_using_stick_table":false,"KDS_PICKUP_AUTO_UPDATE":false,)"
                             R"("ONLINE_ORDER_TRACKING_ENABLE":false,"tables":)";
    // The 3 is dropped and its two neighbours stay. A value that is not a list at all gives no
    // tables, and none of these cases throws.
    EXPECT_EQ(fromStored(base + R"([{"id":"1"},3,{"id":"2"}]})").tables.size(), 2);
    EXPECT_TRUE(fromStored(base + R"({"id":"1"}})").tables.isEmpty());
    EXPECT_TRUE(fromStored(base + "null}").tables.isEmpty());
}

}  // namespace
}  // namespace kds
