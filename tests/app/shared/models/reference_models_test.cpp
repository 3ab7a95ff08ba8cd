// Reading rules and stored forms of the branch's reference data models.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "model_test_support.h"
#include "shared/data/models/area_model.h"
#include "shared/data/models/branch_model.h"
#include "shared/data/models/category_kds_model.h"
#include "shared/data/models/category_model.h"
#include "shared/data/models/course_alias_model.h"
#include "shared/data/models/customer_model.h"
#include "shared/data/models/login_data_model.h"
#include "shared/data/models/model_read_error.h"
#include "shared/data/models/note_model.h"
#include "shared/data/models/printer_group_model.h"
#include "shared/data/models/service_model.h"
#include "shared/data/models/table_model.h"
#include "shared/data/models/user_model.h"

namespace kds {
namespace {

using testing_models::read;
using testing_models::written;

// Fits models whose stored writer is called toMap.
template <class Model>
std::string storedForm(const Model& model) {
    return written(model, [](const Model& m, JsonWriter& w) { m.toMap(w); });
}

// --- Round trips: one server record per model, its exact stored form, and the stored form
// read back giving an equal model. ------------------------------------------------------

struct RoundTripCase {
    // Becomes the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::string serverRecord;
    // The exact text expected, including key order and number forms.
    std::string storedForm;
    // Reads serverRecord, checks the stored form, reads it back and compares.
    std::function<void(const RoundTripCase&)> check;
};

// Hides the model type behind a plain function, so one parameterised suite can hold cases for
// models that share no common type.
template <class Model>
std::function<void(const RoundTripCase&)> roundTrip() {
    return [](const RoundTripCase& c) {
        // The same fromMap reads the server's record and the stored form, so it must accept both
        // the loose kinds and the tidied ones.
        const Model fromServer = read(c.serverRecord, [](JsonValue v) { return Model::fromMap(v); });
        const std::string stored = storedForm(fromServer);
        EXPECT_EQ(stored, c.storedForm);
        // Reads back what the writer really produced, not the expected text, so the comparison
        // still means something when the text check above has failed.
        const Model back = read(stored, [](JsonValue v) { return Model::fromMap(v); });
        EXPECT_EQ(back, fromServer);
    };
}

class ModelRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ModelRoundTrip, StoredFormKeepsKeyOrderAndReadsBackEqual) {
    // The case is passed to its own check because the stored function has no other way to see the
    // record and the expected text.
    GetParam().check(GetParam());
}

// Each row shows a conversion that must settle after one pass. Number ids become texts (12 to
// "12"), unknown keys such as "extra" vanish, and numeric texts become numbers ("20" to 20), while
// 10.0 keeps its decimal. A missing area name is stored as the text "null", which reads back as
// the same text. A missing table area_name is stored as an empty text, and so is a missing printer
// group "active".
INSTANTIATE_TEST_SUITE_P(
    EveryModel, ModelRoundTrip,
    ::testing::Values(
        RoundTripCase{"Branch",
                      R"({"id":12,"fk_company":3,"company_name":"Harbour Group","name":"Bondi &amp; Co",)"
                      R"("country":"Australia","timezone":"Australia/Sydney","extra":1})",
                      R"({"company_name":"Harbour Group","fk_company":"3","id":"12","name":"Bondi & Co",)"
                      R"("country":"Australia","timezone":"Australia/Sydney"})",
                      roundTrip<BranchModel>()},
        RoundTripCase{"Area",
                      R"({"created":"2024-02-01 10:00:00","active":"True","ordinal":"2","length":8.5,)"
                      R"("width":12,"name":"Patio","fk_branch":12,"id":"4"})",
                      R"({"id":"4","fk_branch":"12","name":"Patio","width":12,"length":8.5,"ordinal":2,)"
                      R"("active":true,"created":"2024-02-01 10:00:00"})",
                      roundTrip<AreaModel>()},
        RoundTripCase{"AreaWithNothing", R"({})",
                      R"({"id":null,"fk_branch":null,"name":"null","width":null,"length":null,)"
                      R"("ordinal":null,"active":false,"created":null})",
                      roundTrip<AreaModel>()},
        RoundTripCase{"Table",
                      R"({"id":31,"fk_branch":"12","fk_area":4,"name":"T1","area_name":"Patio","capacity":"4",)"
                      R"("shape":"round","width":"1.5","length":2,"position_x":10.0,"position_y":"20",)"
                      R"("rotation":45,"ordinal":1,"active":true})",
                      R"({"id":"31","fk_branch":"12","fk_area":"4","name":"T1","area_name":"Patio",)"
                      R"("capacity":4,"shape":"round","width":1.5,"length":2,"position_x":10.0,)"
                      R"("position_y":20,"rotation":45,"ordinal":1,"active":true})",
                      roundTrip<TableModel>()},
        RoundTripCase{"TableWithNothing", R"({"name":null})",
                      R"({"id":null,"fk_branch":null,"fk_area":null,"name":"null","area_name":"",)"
                      R"("capacity":null,"shape":null,"width":null,"length":null,"position_x":null,)"
                      R"("position_y":null,"rotation":null,"ordinal":null,"active":false})",
                      roundTrip<TableModel>()},
        RoundTripCase{"Note", R"({"id":5,"fk_branch":12,"name":"No onion &amp; garlic","ordinal":1,"active":1})",
                      R"({"id":"5","fk_branch":"12","name":"No onion & garlic","ordinal":"1","active":"1"})",
                      roundTrip<NoteModel>()},
        RoundTripCase{"PrinterGroup", R"({"id":2,"fk_branch":12,"name":"Grill &amp; Fry","ordinal":2})",
                      R"({"id":"2","fk_branch":"12","name":"Grill &amp; Fry","ordinal":"2","active":""})",
                      roundTrip<PrinterGroupModel>()},
        RoundTripCase{"CourseAlias", R"({"id":"7","course_number":2,"alias":"Mains"})",
                      R"({"id":7,"course_number":2,"alias":"Mains"})", roundTrip<CourseAliasModel>()},
        RoundTripCase{"Category", R"({"id":"9","name":"Desserts","ordinal":"4"})",
                      R"({"id":9,"name":"Desserts","ordinal":4})", roundTrip<CategoryModel>()},
        RoundTripCase{"User", R"({"username":"chef@bondi","deviceName":"Pass 1","accessToken":"a","refreshToken":"r"})",
                      R"({"username":"chef@bondi","accessToken":"a","refreshToken":"r"})",
                      [](const RoundTripCase& c) {
                          // The device name is read but never written.
                          const UserModel user =
                              read(c.serverRecord, [](JsonValue v) { return UserModel::fromMap(v); });
                          // The server read does pick up the device name, so its absence from the
                          // stored text comes from the writer.
                          EXPECT_EQ(user.deviceName, QStringLiteral("Pass 1"));
                          EXPECT_EQ(storedForm(user), c.storedForm);
                          const UserModel back = read(c.storedForm, [](JsonValue v) { return UserModel::fromMap(v); });
                          EXPECT_EQ(back.deviceName, std::nullopt);
                          // The plain user would differ by its device name. copyWith() without
                          // arguments drops that name and keeps both tokens, which is what a
                          // stored user comes back as.
                          EXPECT_EQ(back, user.copyWith());
                      }}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// --- Reading rules ----------------------------------------------------------------------

TEST(ReadingRules, BranchStrictKeys) {
    const auto branch = [](const std::string& text) {
        return read(text, [](JsonValue v) { return BranchModel::fromMap(v); });
    };
    // The company name is required and must be a text: missing, null and a number all throw, and
    // no default steps in.
    EXPECT_THROW((void)branch(R"({"id":1})"), ModelReadError);
    EXPECT_THROW((void)branch(R"({"company_name":null})"), ModelReadError);
    EXPECT_THROW((void)branch(R"({"company_name":5})"), ModelReadError);
    // Country and timezone may be missing or null, but a value of another kind is an error and is
    // not turned into text.
    EXPECT_THROW((void)branch(R"({"company_name":"C","country":61})"), ModelReadError);
    EXPECT_THROW((void)branch(R"({"company_name":"C","timezone":true})"), ModelReadError);
    EXPECT_THROW((void)branch(R"(["company_name"])"), ModelReadError);

    // The smallest record that reads. A null country, a missing timezone and a missing id all end
    // as empty texts.
    const BranchModel bare = branch(R"({"company_name":"C","country":null})");
    EXPECT_EQ(bare.country, QString());
    EXPECT_EQ(bare.timezone, QString());
    EXPECT_EQ(bare.id, QString());
}

TEST(ReadingRules, TextFormsOfEveryValueKind) {
    struct Case {
        const char* value;
        QString text;
    };
    // Ids are texts whatever the server sends. The number's written form is kept, so 2.0 gives
    // "2.0" and not "2".
    for (const Case& c : {Case{"12", "12"}, Case{"2.5", "2.5"}, Case{"2.0", "2.0"}, Case{"true", "true"},
                          Case{"\"x\"", "x"}, Case{"-7", "-7"}}) {
        const NoteModel note =
            read(std::string(R"({"id":)") + c.value + "}", [](JsonValue v) { return NoteModel::fromMap(v); });
        EXPECT_EQ(note.id, c.text) << c.value;
    }
}

TEST(ReadingRules, NullIsAbsentEverywhere) {
    // Null acts like a missing key, but what that gives depends on the field: the optional ones
    // are empty, the flag is false and the name becomes the four-letter text "null".
    const AreaModel area = read(R"({"id":null,"name":null,"ordinal":null,"active":null,"width":null})",
                                [](JsonValue v) { return AreaModel::fromMap(v); });
    EXPECT_EQ(area.id, std::nullopt);
    EXPECT_EQ(area.name, QStringLiteral("null"));
    EXPECT_EQ(area.ordinal, std::nullopt);
    EXPECT_FALSE(area.active);
    EXPECT_EQ(area.width, std::nullopt);

    // Null passes here although a number in the same place throws.
    const UserModel user =
        read(R"({"username":null,"accessToken":null})", [](JsonValue v) { return UserModel::fromMap(v); });
    EXPECT_EQ(user.username, std::nullopt);

    const CustomerModel customer =
        read(R"({"title":null,"id":null})", [](JsonValue v) { return CustomerModel::fromMap(v); });
    // Two fallbacks in one model: the title turns into the text "null", while the last name,
    // absent here, is an empty text.
    EXPECT_EQ(customer.title, QStringLiteral("null"));
    EXPECT_EQ(customer.id, std::nullopt);
    EXPECT_EQ(customer.lastName, QString());
}

TEST(ReadingRules, IntegerParseTakesNumbersAndNumericTextsButNotReals) {
    struct Case {
        const char* value;
        std::optional<qint64> areaOrdinal;
        qint64 categoryOrdinal;
    };
    // Texts are trimmed before parsing, so " -3 " gives -3. Reals are refused and not cut down,
    // even 3.0. An unreadable ordinal stays empty in an area but becomes 0 in a category, so there
    // it cannot be told from a real 0.
    for (const Case& c : {Case{"3", 3, 3}, Case{"\"3\"", 3, 3}, Case{"\" -3 \"", -3, -3}, Case{"3.0", std::nullopt, 0},
                          Case{"\"3.0\"", std::nullopt, 0}, Case{"\"three\"", std::nullopt, 0},
                          Case{"true", std::nullopt, 0}, Case{"null", std::nullopt, 0}}) {
        // One record goes to both models, so the two columns differ only by each model's fallback.
        const std::string record = std::string(R"({"ordinal":)") + c.value + "}";
        EXPECT_EQ(read(record, [](JsonValue v) { return AreaModel::fromMap(v); }).ordinal, c.areaOrdinal) << c.value;
        EXPECT_EQ(read(record, [](JsonValue v) { return CategoryModel::fromMap(v); }).ordinal, c.categoryOrdinal)
            << c.value;
    }
}

TEST(ReadingRules, NumberParseKeepsWholeAndReal) {
    struct Case {
        const char* value;
        std::optional<NumberValue> width;
        // Checked apart from the value because 12 and 12.0 are equal as numbers, so the width
        // comparison alone would not notice a lost kind. Rows without a width do not use it.
        bool isInteger;
    };
    for (const Case& c : {Case{"12", NumberValue(12), true}, Case{"\"12\"", NumberValue(12), true},
                          Case{"1.5", NumberValue(1.5), false}, Case{"\"1.5\"", NumberValue(1.5), false},
                          Case{"12.0", NumberValue(12.0), false}, Case{"\"wide\"", std::nullopt, false},
                          Case{"false", std::nullopt, false}}) {
        const TableModel table =
            read(std::string(R"({"width":)") + c.value + "}", [](JsonValue v) { return TableModel::fromMap(v); });
        EXPECT_EQ(table.width, c.width) << c.value;
        // A width that failed to parse is empty and must not be dereferenced.
        if (table.width) {
            EXPECT_EQ(table.width->isInteger(), c.isInteger) << c.value;
        }
    }
    // Whole and real are the same number to equality, whatever their kinds.
    EXPECT_EQ(NumberValue(3), NumberValue(3.0));
    // Equality across kinds does not round: 3 and 3.5 stay different.
    EXPECT_NE(NumberValue(3), NumberValue(3.5));
}

TEST(ReadingRules, LenientTruthValueOfAreasAndTables) {
    struct Case {
        const char* value;
        bool active;
    };
    // Only the boolean true and the text "true" in any case count. The number 1 and the text "1"
    // are false here, unlike the three-state flags of the configuration.
    for (const Case& c : {Case{"true", true}, Case{"\"true\"", true}, Case{"\"TrUe\"", true}, Case{"false", false},
                          Case{"\"1\"", false}, Case{"1", false}, Case{"\"yes\"", false}, Case{"null", false}}) {
        const std::string record = std::string(R"({"active":)") + c.value + "}";
        EXPECT_EQ(read(record, [](JsonValue v) { return AreaModel::fromMap(v); }).active, c.active) << c.value;
        EXPECT_EQ(read(record, [](JsonValue v) { return TableModel::fromMap(v); }).active, c.active) << c.value;
    }
    EXPECT_EQ(read("{}", [](JsonValue v) { return TableModel::fromMap(v); }).active, false);
}

TEST(ReadingRules, HtmlReferencesAreDecodedOnlyInBranchAndNoteNames) {
    // The company name is there for BranchModel, which throws without it. One record then serves
    // all four models, so any difference in the name comes from the model.
    const std::string record = R"({"company_name":"C","name":"Fish &amp; Chips"})";
    EXPECT_EQ(read(record, [](JsonValue v) { return BranchModel::fromMap(v); }).name, QStringLiteral("Fish & Chips"));
    EXPECT_EQ(read(record, [](JsonValue v) { return NoteModel::fromMap(v); }).name, QStringLiteral("Fish & Chips"));
    // These two keep the reference as it was sent, so whatever shows the name gets "&amp;" and not
    // "&".
    EXPECT_EQ(read(record, [](JsonValue v) { return PrinterGroupModel::fromMap(v); }).name,
              QStringLiteral("Fish &amp; Chips"));
    EXPECT_EQ(read(record, [](JsonValue v) { return CategoryKdsModel::fromMapParent(v, {}); }).name,
              QStringLiteral("Fish &amp; Chips"));
}

TEST(ReadingRules, ServiceIntegers) {
    struct Case {
        const char* active;
        qint64 expected;
    };
    // This "active" is an integer, not a flag: the boolean true is no integer and gives 0, while 1
    // and "1" give 1. The real 1.0 is refused as well and also gives 0.
    for (const Case& c : {Case{"true", 0}, Case{"1", 1}, Case{"\"1\"", 1}, Case{"1.0", 0}, Case{"null", 0}}) {
        const ServiceModel service = read(std::string(R"({"id":"3","name":"Dine In","active":)") + c.active + "}",
                                          [](JsonValue v) { return ServiceModel::fromMap(v); });
        EXPECT_EQ(service.active, c.expected) << c.active;
        EXPECT_EQ(service.id, 3);
    }
    const ServiceModel bare = read("{}", [](JsonValue v) { return ServiceModel::fromMap(v); });
    // An empty record does not throw; it gives the same service as a default entity.
    EXPECT_EQ(bare, ServiceModel(ServiceEntity{}));
}

TEST(ReadingRules, CourseAliasIsStrict) {
    const auto alias = [](const std::string& text) {
        return read(text, [](JsonValue v) { return CourseAliasModel::fromMap(v); });
    };
    // Strict does not mean numbers only: whole numbers written as texts still parse, for both id
    // and course number.
    EXPECT_EQ(alias(R"({"id":"7","course_number":"1","alias":"Entree"})").id, 7);
    // Here a missing id or course number throws where a category would fall back. 1.0 is refused
    // even though it is whole, and the alias must be present and a text.
    EXPECT_THROW((void)alias(R"({"course_number":1,"alias":"Entree"})"), ModelReadError);
    EXPECT_THROW((void)alias(R"({"id":7,"course_number":1.0,"alias":"Entree"})"), ModelReadError);
    EXPECT_THROW((void)alias(R"({"id":7,"course_number":1,"alias":3})"), ModelReadError);
    EXPECT_THROW((void)alias(R"({"id":7,"course_number":1})"), ModelReadError);
}

TEST(ReadingRules, UserValuesMustBeTexts) {
    const auto user = [](const std::string& text) {
        return read(text, [](JsonValue v) { return UserModel::fromMap(v); });
    };
    // The values are not converted to text as a note's id is: 12 throws for each of the four keys.
    for (const char* key : {"username", "deviceName", "accessToken", "refreshToken"}) {
        EXPECT_THROW((void)user(std::string("{\"") + key + "\":12}"), ModelReadError) << key;
    }
    // All four keys are optional, so an empty record is a default user.
    EXPECT_EQ(user("{}"), UserModel());
}

TEST(ReadingRules, CustomerDefaultsAndFirstNameWord) {
    // The name has leading, doubled and trailing blanks, so the first word must be found past the
    // blanks and end at the next one. The missing title and branch show the two fallbacks again,
    // "null" and an empty text.
    const CustomerModel customer = read(R"({"id":44,"first_name":"  Mary  Jane ","type":"member"})",
                                        [](JsonValue v) { return CustomerModel::fromMap(v); });
    EXPECT_EQ(customer.id, QStringLiteral("44"));
    EXPECT_EQ(customer.branchId, QString());
    EXPECT_EQ(customer.title, QStringLiteral("null"));
    EXPECT_EQ(customer.firstNameWord(), QStringLiteral("Mary"));

    // With no word to find, the name comes back unchanged, blanks included, and not as an empty
    // text.
    EXPECT_EQ(CustomerEntity{.firstName = QStringLiteral("   ")}.firstNameWord(), QStringLiteral("   "));
    // A tab ends the word just as a space does.
    EXPECT_EQ(CustomerEntity{.firstName = QStringLiteral("Ana\tLuisa")}.firstNameWord(), QStringLiteral("Ana"));
}

// --- KDS category tree -------------------------------------------------------------------

CategoryKdsEntity node(const char* id, bool sub, QList<CategoryKdsEntity> children = {}) {
    // The parent id is left unset, which the stored form shows as null. The kind stays that of a
    // plain entity, and the tests below depend on it. Designated initialisers must follow the
    // order in which the fields are declared.
    return CategoryKdsEntity{.id = QString::fromLatin1(id),
                             .branchId = QStringLiteral("12"),
                             .name = QStringLiteral("Cat ") + QString::fromLatin1(id),
                             .ordinal = QStringLiteral("1"),
                             .active = QStringLiteral("1"),
                             .isSubCategory = sub,
                             .subCategories = std::move(children)};
}

// The same tree with every node a model, as a read gives it.
CategoryKdsEntity asModels(CategoryKdsEntity tree) {
    // The tree is taken by value, so the caller's nodes keep their kind while this copy is
    // changed.
    tree.kind = ValueKind::model;
    for (CategoryKdsEntity& child : tree.subCategories) {
        // Recursion reaches every level. Marking only the top would leave children that compare
        // unequal to the ones a read gives.
        child = asModels(child);
    }
    return tree;
}

TEST(CategoryKdsTree, StoredFormIsReadBackToItsFullDepth) {
    // Three levels, 1 over 2 over 3. fromEntity makes a model of the top node only.
    const CategoryKdsModel top = CategoryKdsModel::fromEntity(node("1", false, {node("2", true, {node("3", true)})}));
    const std::string stored = storedForm(top);
    // The nesting is written out in full, and the leaf still gets an empty "sub_categories" list,
    // a key the reader insists on at the top level.
    EXPECT_EQ(stored, R"({"id":"1","fk_branch":"12","fk_category_kds":null,"name":"Cat 1","ordinal":"1","active":"1",)"
                      R"("is_sub_category":false,"sub_categories":[{"id":"2","fk_branch":"12","fk_category_kds":null,)"
                      R"("name":"Cat 2","ordinal":"1","active":"1","is_sub_category":true,"sub_categories":[)"
                      R"({"id":"3","fk_branch":"12","fk_category_kds":null,"name":"Cat 3","ordinal":"1","active":"1",)"
                      R"("is_sub_category":true,"sub_categories":[]}]}]})");

    // The third level survives: the station list of a restored session is the signed-in one.
    const CategoryKdsModel back = read(stored, [](JsonValue v) { return CategoryKdsModel::fromMapHydrated(v); });
    // These are ASSERTs because the next lines index into the lists. Going on with an empty list
    // would read past its end.
    ASSERT_EQ(back.subCategories.size(), 1);
    ASSERT_EQ(back.subCategories[0].subCategories.size(), 1);
    EXPECT_EQ(back.subCategories[0].subCategories[0].id, QStringLiteral("3"));
    // Compared as entities because asModels returns one. The kinds still count, so this also
    // proves that the children read back are models.
    EXPECT_EQ(static_cast<const CategoryKdsEntity&>(back), asModels(top));
    EXPECT_NE(back, top);  // the children of `top` are plain entities
}

TEST(CategoryKdsTree, FromMapReadsOneNodeWithoutItsChildren) {
    // The child "3" in the record is ignored without an error. A caller that needs the tree must
    // use fromMapHydrated or supply the children itself.
    const CategoryKdsModel child = read(R"({"id":"2","is_sub_category":true,"sub_categories":[{"id":"3"}]})",
                                        [](JsonValue v) { return CategoryKdsModel::fromMap(v); });
    EXPECT_TRUE(child.isSubCategory);
    EXPECT_TRUE(child.subCategories.isEmpty());
}

TEST(CategoryKdsTree, StoredTopLevelRules) {
    const auto hydrated = [](const std::string& text) {
        return read(text, [](JsonValue v) { return CategoryKdsModel::fromMapHydrated(v); });
    };
    // The list of children must be there, must be a list and must hold only maps: the 7 rejects
    // the whole record, where the configuration's tables would just skip it. The flag may be
    // missing, but if present it must be a real boolean, so the text "false" throws.
    EXPECT_THROW((void)hydrated(R"({"id":"1"})"), ModelReadError);
    EXPECT_THROW((void)hydrated(R"({"id":"1","sub_categories":{}})"), ModelReadError);
    EXPECT_THROW((void)hydrated(R"({"id":"1","sub_categories":[{"id":"2"},7]})"), ModelReadError);
    EXPECT_THROW((void)hydrated(R"({"id":"1","is_sub_category":"false","sub_categories":[]})"), ModelReadError);
    // An empty list is enough to read. The missing flag is then false, the branch id an empty text
    // and the parent id empty, so a missing parent can be told from an empty text.
    const CategoryKdsModel bare = hydrated(R"({"id":"1","sub_categories":[]})");
    EXPECT_FALSE(bare.isSubCategory);
    EXPECT_EQ(bare.branchId, QString());
    EXPECT_EQ(bare.parentId, std::nullopt);
}

TEST(CategoryKdsTree, CopyWithReplacesOnlyTheFlag) {
    const CategoryKdsModel original = CategoryKdsModel::fromEntity(node("1", false, {node("2", true)}));
    const CategoryKdsModel flagged = original.copyWith(true);
    EXPECT_TRUE(flagged.isSubCategory);
    // Setting the flag back gives an equal model, so the child and the other compared fields came
    // through both copies.
    EXPECT_EQ(flagged.copyWith(false), original);
}

// --- Kinds ---------------------------------------------------------------------------------

TEST(ValueKinds, AModelNeverEqualsAPlainEntityWithTheSameFields) {
    const TableEntity plain{.id = QStringLiteral("31"), .name = QStringLiteral("T1"), .active = true};
    const TableModel model = TableModel::fromEntity(plain);
    // Checked from both sides, since a model and an entity are different types and the answer must
    // not depend on which stands on the left.
    EXPECT_NE(model, plain);
    EXPECT_NE(plain, model);
    EXPECT_EQ(model, TableModel::fromEntity(plain));

    // Held as an entity (in a list of entities, say), a model still remembers its kind.
    const TableEntity sliced = model;
    // Copying into an entity keeps only the entity part, but the kind is one of its fields and
    // goes along. Same fields, different kind: still unequal.
    EXPECT_NE(sliced, plain);
    EXPECT_EQ(sliced.kind, ValueKind::model);

    const UserModel user = UserModel::signedIn(QStringLiteral("chef"), QStringLiteral("a"), QStringLiteral("r"));
    // The cast compares the two as entities without making a copy. The parentheses around
    // UserEntity are needed because the commas inside its braces would otherwise split the macro's
    // arguments.
    EXPECT_NE(static_cast<const UserEntity&>(user), (UserEntity{.username = QStringLiteral("chef"),
                                                                .accessToken = QStringLiteral("a"),
                                                                .refreshToken = QStringLiteral("r")}));
}

TEST(ValueKinds, LoginDataConvertsToAPlainEntityOfTheSameParts) {
    // Only the user, the branch id and one category carry values. The arguments are told apart by
    // position alone, so an empty pair of braces cannot be dropped or moved.
    const LoginDataModel model(UserModel::signedIn(QStringLiteral("chef"), QStringLiteral("a"), QStringLiteral("r")),
                               BranchModel::fromEntity(BranchEntity{.id = QStringLiteral("12")}), {}, {}, ConfigModel(),
                               {}, {}, {CategoryModel::fromEntity(CategoryEntity{.id = 9})}, {});
    const LoginDataEntity entity = model.convertToEntity();
    // The conversion changes the kind of the outer value only. The user inside is still a model,
    // so an entity built from plain parts would not equal this one.
    EXPECT_EQ(entity.kind, ValueKind::entity);
    EXPECT_NE(entity, static_cast<const LoginDataEntity&>(model));
    EXPECT_EQ(entity.user, model.user);
    EXPECT_EQ(entity.user.kind, ValueKind::model);
    EXPECT_EQ(entity.categories, model.categories);
    EXPECT_EQ(entity.config, model.config);
}

TEST(UserModel, CopyWithKeepsTheNameAndDropsTheRest) {
    UserModel user = read(R"({"username":"chef","deviceName":"Pass 1","accessToken":"a","refreshToken":"r"})",
                          [](JsonValue v) { return UserModel::fromMap(v); });
    // The record does not supply a password, so it is set by hand to give the copy something to
    // drop, along with the device name.
    user.password = QStringLiteral("never");
    const UserModel copied = user.copyWith(QStringLiteral("a2"));
    // signedIn is given neither a device name nor a password, so it describes what the copy should
    // keep: the name, the new access token "a2" and the old refresh token "r", which was not
    // passed and so carries over.
    EXPECT_EQ(copied, UserModel::signedIn(QStringLiteral("chef"), QStringLiteral("a2"), QStringLiteral("r")));
    // The empty first argument holds the access token's place so that only the refresh token is
    // replaced.
    EXPECT_EQ(user.copyWith(std::nullopt, QStringLiteral("r2")).refreshToken, QStringLiteral("r2"));
}

}  // namespace
}  // namespace kds
