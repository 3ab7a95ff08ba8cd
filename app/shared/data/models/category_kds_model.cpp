/*
 * Turns KDS category records into models and writes them back as a nested tree. One private reader
 * fills the plain keys for all the public readers, which differ in where the children and the
 * sub-category flag come from: the caller, the record's flag alone, or the record's whole subtree.
 * Writing recurses through the child lists and puts out the list that the hydrated reader demands.
 * A broken strict rule leaves by exception, so no half-read tree is returned.
 */
#include "shared/data/models/category_kds_model.h"

#include "shared/data/models/model_read_error.h"
#include "shared/data/models/model_reading.h"

#include <utility>

namespace kds {

using namespace model_reading;

namespace {

// The keys every read shares; children and the flag are the caller's.
CategoryKdsModel readNode(const JsonValue& record) {
    ensureObject(record, "KDS category");
    CategoryKdsModel model;
    model.id = textFormOr(record, "id", QString());
    model.branchId = textFormOr(record, "fk_branch", QString());
    // A missing parent stays none here, while the other keys fall back to "".
    model.parentId = textForm(record, "fk_category_kds");
    model.name = textFormOr(record, "name", QString());
    model.ordinal = textFormOr(record, "ordinal", QString());
    model.active = textFormOr(record, "active", QString());
    return model;
}

void writeNode(JsonWriter& writer, const CategoryKdsEntity& node) {
    writer.startObject();
    writer.field("id", node.id);
    writer.field("fk_branch", node.branchId);
    writer.field("fk_category_kds", node.parentId);
    writer.field("name", node.name);
    writer.field("ordinal", node.ordinal);
    writer.field("active", node.active);
    writer.field("is_sub_category", node.isSubCategory);
    // Written for a leaf too, as an empty list; fromMapHydrated throws on a root without it.
    writer.key("sub_categories");
    writer.startArray();
    for (const CategoryKdsEntity& child : node.subCategories) {
        writeNode(writer, child);
    }
    writer.endArray();
    writer.endObject();
}

}  // namespace

CategoryKdsModel CategoryKdsModel::fromMapParent(const JsonValue& record, QList<CategoryKdsEntity> children) {
    CategoryKdsModel model = readNode(record);
    model.subCategories = std::move(children);
    return model;
}

CategoryKdsModel CategoryKdsModel::fromMap(const JsonValue& record) {
    CategoryKdsModel model = readNode(record);
    // An absent flag gives false, but a present 1 or "true" throws, since strictBool converts
    // nothing.
    model.isSubCategory = strictBool(record, "is_sub_category").value_or(false);
    return model;
}

CategoryKdsModel CategoryKdsModel::fromMapHydrated(const JsonValue& record) {
    CategoryKdsModel model = fromMap(record);
    const auto member = jsonField(record, "sub_categories");
    const auto list = member ? asArray(*member) : std::nullopt;
    // A missing key and a value that is not a list both end here; an empty list passes.
    if (!list) {
        throw ModelReadError(QStringLiteral("stored KDS category has no \"sub_categories\" list"));
    }
    QList<CategoryKdsEntity> children;
    for (const JsonValue element : *list) {
        if (!element.is_object()) {
            throw ModelReadError(QStringLiteral("stored KDS sub-category is not a map"));
        }
        // The key decides, not the length: a child with an empty list recurses once and gets no
        // children, while one without the key would throw in fromMapHydrated.
        children.append(hasJsonField(element, "sub_categories") ? fromMapHydrated(element) : fromMap(element));
    }
    model.subCategories = std::move(children);
    return model;
}

CategoryKdsModel CategoryKdsModel::copyWith(bool isSubCategory) const {
    CategoryKdsModel copy = *this;
    copy.isSubCategory = isSubCategory;
    return copy;
}

void CategoryKdsModel::toMap(JsonWriter& writer) const {
    writeNode(writer, *this);
}

}  // namespace kds
