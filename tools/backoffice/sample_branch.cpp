#include "sample_branch.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>
#include <initializer_list>
#include <variant>

namespace kds::backoffice {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// One JSON scalar of a sample record; the server's loose kinds are kept on purpose.
using Scalar = std::variant<std::nullptr_t, bool, qint64, double, const char*, QString>;

struct Field {
    const char* key;
    Scalar value;
};

void writeSampleText(Writer& writer, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    writer.String(utf8.constData(), static_cast<rapidjson::SizeType>(utf8.size()));
}

void writeScalar(Writer& writer, const Scalar& value) {
    std::visit(
        [&writer](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                writer.Null();
            } else if constexpr (std::is_same_v<T, bool>) {
                writer.Bool(v);
            } else if constexpr (std::is_same_v<T, qint64>) {
                writer.Int64(v);
            } else if constexpr (std::is_same_v<T, double>) {
                writer.Double(v);
            } else if constexpr (std::is_same_v<T, const char*>) {
                writeSampleText(writer, QString::fromUtf8(v));
            } else {
                writeSampleText(writer, v);
            }
        },
        value);
}

void writeFields(Writer& writer, const QList<Field>& fields) {
    for (const Field& field : fields) {
        writer.Key(field.key);
        writeScalar(writer, field.value);
    }
}

struct Record {
    QString id;
    QList<Field> fields;
    // Extra members after the fields (the children of a KDS category).
    std::function<void(Writer&)> extra;
};

// The server's keyed map: each record under its id, then the ids in order under "ordinal".
void writeKeyedMap(Writer& writer, const QList<Record>& records) {
    writer.StartObject();
    for (const Record& record : records) {
        writeSampleText(writer, record.id);
        writer.StartObject();
        writeFields(writer, record.fields);
        if (record.extra) {
            record.extra(writer);
        }
        writer.EndObject();
    }
    writer.Key("ordinal");
    writer.StartArray();
    for (const Record& record : records) {
        writeSampleText(writer, record.id);
    }
    writer.EndArray();
    writer.EndObject();
}

QByteArray finish(const rapidjson::StringBuffer& buffer) {
    return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

QByteArray keyedMapJson(const QList<Record>& records) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writeKeyedMap(writer, records);
    return finish(buffer);
}

// Ids of one branch's records stay apart from another branch's: branch 12's areas are
// 12001, 12002, ...
qint64 scopedId(const SampleBranch& branch, qint64 local) {
    return branch.id * 1000 + local;
}

QString idText(qint64 id) {
    return QString::number(id);
}

void writeBranchFields(Writer& writer, const SampleBranch& branch) {
    writeFields(writer, {{"id", branch.id},
                         {"fk_company", branch.companyId},
                         {"company_name", branch.companyName},
                         {"name", branch.name},
                         {"country", branch.country},
                         {"timezone", branch.timezone},
                         {"address", branch.id == 12 ? "1 Campbell Parade, Bondi Beach NSW 2026"
                                                     : "318 Crown Street, Surry Hills NSW 2010"}});
}

struct KdsNode {
    qint64 local;
    const char* name;
    QList<KdsNode> children;
};

QList<Record> kdsRecords(const SampleBranch& branch, const QList<KdsNode>& nodes, std::optional<qint64> parent) {
    QList<Record> records;
    int ordinal = 0;
    for (const KdsNode& node : nodes) {
        const qint64 id = scopedId(branch, node.local);
        Record record{idText(id),
                      {{"id", id},
                       {"fk_branch", branch.id},
                       {"fk_category_kds", parent ? Scalar(*parent) : Scalar(nullptr)},
                       {"name", node.name},
                       {"ordinal", qint64{++ordinal}},
                       {"active", "1"}},
                      {}};
        if (!node.children.isEmpty()) {
            const QList<Record> children = kdsRecords(branch, node.children, id);
            record.extra = [children](Writer& writer) {
                writer.Key("CategoryKDS_");
                writeKeyedMap(writer, children);
            };
        }
        records.append(std::move(record));
    }
    return records;
}

}  // namespace

QList<SampleBranch> sampleBranches() {
    return {
        SampleBranch{12, 3, QStringLiteral("Harbourside Hospitality Pty Ltd"), QStringLiteral("Bondi Pier &amp; Grill"),
                     QStringLiteral("Australia"), QStringLiteral("Australia/Sydney")},
        SampleBranch{14, 3, QStringLiteral("Harbourside Hospitality Pty Ltd"), QStringLiteral("Surry Hills Kitchen"),
                     QStringLiteral("Australia"), QStringLiteral("Australia/Sydney")},
    };
}

QByteArray branchRecordJson(const SampleBranch& branch) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writeBranchFields(writer, branch);
    writer.EndObject();
    return finish(buffer);
}

QByteArray branchListJson(const QList<SampleBranch>& branches) {
    QList<Record> records;
    for (const SampleBranch& branch : branches) {
        records.append(Record{idText(branch.id), {}, [branch](Writer& writer) { writeBranchFields(writer, branch); }});
    }
    return keyedMapJson(records);
}

QByteArray printerGroupsJson(const SampleBranch& branch) {
    QList<Record> records;
    int ordinal = 0;
    for (const char* name : {"Hot Kitchen", "Cold Larder", "Pastry &amp; Desserts", "Bar"}) {
        const qint64 id = scopedId(branch, ++ordinal);
        records.append(Record{idText(id),
                              {{"id", id},
                               {"fk_branch", idText(branch.id)},
                               {"name", name},
                               {"ordinal", qint64{ordinal}},
                               {"active", qint64{1}}},
                              {}});
    }
    return keyedMapJson(records);
}

QByteArray kitchenConfigJson(const SampleBranch& branch) {
    // The server's flat record of settings, in its usual mix of kinds.
    const bool bondi = branch.id == 12;
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writeFields(writer, {{"POS_ENV", bondi ? "FINEDINING" : "CASUAL"},
                         {"KDS_ALLOW_EDIT_TABLE", qint64{1}},
                         {"IS_USING_STICK_TABLE", qint64{bondi ? 0 : 1}},
                         {"TICKET_KDS_OVERDUE", "12"},
                         {"TICKET_KDS_CRITICAL_OVERDUE", qint64{20}},
                         {"KDS_PICKUP_AUTO_UPDATE", qint64{0}},
                         {"ONLINE_ORDER_TRACKING_ENABLE", qint64{1}},
                         {"KDS_SHOW_SERVICE", "1"},
                         {"KDS_SHOW_DETAIL_BUTTON", true},
                         {"CURRENCY", "AUD"},
                         {"TIMEZONE", branch.timezone}});
    writer.EndObject();
    return finish(buffer);
}

QByteArray notesJson(const SampleBranch& branch) {
    QList<Record> records;
    int ordinal = 0;
    for (const char* name : {"No onion", "Gluten free", "Dairy free", "Nut allergy &amp; no sesame",
                             "Sauce on the side", "Medium rare", "Well done", "Rush &#8211; VIP table"}) {
        const qint64 id = scopedId(branch, ++ordinal);
        records.append(Record{
            idText(id),
            {{"id", id}, {"fk_branch", branch.id}, {"name", name}, {"ordinal", idText(ordinal)}, {"active", "1"}},
            {}});
    }
    return keyedMapJson(records);
}

QByteArray courseAliasesJson(const SampleBranch& branch) {
    QList<Record> records;
    int course = 0;
    for (const char* alias : {"Entrée", "Main", "Dessert"}) {
        ++course;
        const qint64 id = scopedId(branch, course);
        // The server sends these ids as texts and the course numbers as numbers.
        records.append(
            Record{idText(id), {{"id", idText(id)}, {"course_number", qint64{course}}, {"alias", alias}}, {}});
    }
    return keyedMapJson(records);
}

QByteArray kdsCategoriesJson(const SampleBranch& branch) {
    const QList<KdsNode> tree{
        {1, "Hot Section", {{11, "Grill", {{111, "Steaks", {}}, {112, "Seafood", {}}}}, {12, "Fryer", {}}}},
        {2, "Cold Section", {{21, "Salads", {}}, {22, "Raw Bar", {}}}},
        {3, "Pastry", {}},
        {4, "Bar", {}},
    };
    return keyedMapJson(kdsRecords(branch, tree, std::nullopt));
}

QByteArray menuCategoriesJson(const SampleBranch& branch) {
    QList<Record> records;
    int ordinal = 0;
    for (const char* name : {"Starters", "Raw Bar", "From the Grill", "Mains", "Sides", "Desserts", "Drinks"}) {
        const qint64 id = scopedId(branch, ++ordinal);
        records.append(
            Record{idText(id),
                   {{"id", idText(id)}, {"name", name}, {"ordinal", qint64{ordinal}}, {"fk_branch", branch.id}},
                   {}});
    }
    return keyedMapJson(records);
}

QByteArray areasJson(const SampleBranch& branch) {
    struct Area {
        qint64 local;
        const char* name;
        Scalar width;
        Scalar length;
    };
    QList<Record> records;
    int ordinal = 0;
    for (const Area& area : {Area{1, "Main Dining", qint64{24}, qint64{16}}, Area{2, "Terrace", 18.5, "9"},
                             Area{3, "Bar", qint64{10}, 6.0}}) {
        const qint64 id = scopedId(branch, area.local);
        records.append(Record{idText(id),
                              {{"id", id},
                               {"fk_branch", branch.id},
                               {"name", area.name},
                               {"width", area.width},
                               {"length", area.length},
                               {"ordinal", ++ordinal == 2 ? Scalar("2") : Scalar(qint64{ordinal})},
                               {"active", ordinal == 3 ? Scalar("True") : Scalar(true)},
                               {"created", "2024-03-04 09:30:00"}},
                              {}});
    }
    return keyedMapJson(records);
}

QByteArray tablesJson(const SampleBranch& branch) {
    struct Table {
        qint64 areaLocal;
        const char* areaName;
        QString name;
        qint64 capacity;
        const char* shape;
        double x;
        double y;
    };
    QList<Table> tables;
    for (int i = 1; i <= 8; ++i) {
        tables.append(Table{1, "Main Dining", QStringLiteral("T%1").arg(i), i % 3 == 0 ? 6 : 4,
                            i % 2 ? "square" : "round", 80.0 * ((i - 1) % 4), 120.0 * ((i - 1) / 4)});
    }
    for (int i = 1; i <= 4; ++i) {
        tables.append(Table{2, "Terrace", QStringLiteral("P%1").arg(i), 2, "round", 70.0 * (i - 1), 0.0});
    }
    tables.append(Table{3, "Bar", QStringLiteral("B1"), 2, "rectangle", 0.0, 0.0});
    tables.append(Table{3, "Bar", QStringLiteral("B2"), 2, "rectangle", 60.0, 0.0});
    for (int i = 1; i <= 3; ++i) {
        tables.append(Table{2, "Terrace", QStringLiteral("TABLE STICK %1").arg(i), 0, "stick", 0.0, 0.0});
    }

    QList<Record> records;
    int ordinal = 0;
    for (const Table& table : tables) {
        const qint64 id = scopedId(branch, 10 + (++ordinal));
        const qint64 areaId = scopedId(branch, table.areaLocal);
        records.append(Record{idText(id),
                              {{"id", id},
                               {"fk_branch", idText(branch.id)},
                               {"fk_area", areaId},
                               {"name", table.name},
                               {"area_name", table.areaName},
                               {"capacity", idText(table.capacity)},
                               {"shape", table.shape},
                               {"width", qint64{60}},
                               {"length", table.capacity > 4 ? Scalar(120.0) : Scalar(qint64{60})},
                               {"position_x", table.x},
                               {"position_y", table.y},
                               {"rotation", qint64{0}},
                               {"ordinal", qint64{ordinal}},
                               {"active", "true"}},
                              {}});
    }
    return keyedMapJson(records);
}

// Every branch offers the same services under the server's ids.
QByteArray servicesJson(const SampleBranch& /*branch*/) {
    struct Service {
        const char* name;
        const char* icon;
        qint64 pos;
        qint64 online;
        qint64 table;
        // The kind of service, by the ticket name of its kind (serverServiceId): the ids are
        // the server's, not the branch's, so the sample tickets fall under their own filters.
        const char* kind;
    };
    QList<Record> records;
    int ordinal = 0;
    for (const Service& service :
         {Service{"Dine In", "dine_in", 1, 0, 1, "DINE IN"}, Service{"Take Away", "take_away", 1, 1, 0, "TAKE AWAY"},
          Service{"Delivery", "delivery", 0, 1, 0, "DELIVERY"},
          Service{"Pick Up", "pick_up", 1, 1, 0, "ONLINE ORDER - TAKE AWAY"}}) {
        ++ordinal;
        const qint64 id = serverServiceId(QString::fromLatin1(service.kind)).value_or(0);
        records.append(Record{idText(id),
                              {{"id", id},
                               {"name", service.name},
                               {"icon", service.icon},
                               {"ordinal", idText(ordinal)},
                               {"pos", service.pos},
                               {"onlineorder", service.online},
                               {"tableorder", service.table},
                               {"active", qint64{1}}},
                              {}});
    }
    return keyedMapJson(records);
}

std::optional<qint64> serverServiceId(const QString& ticketService) {
    static const QList<std::pair<QString, qint64>> exact{
        {QStringLiteral("DELIVERY"), 1},    {QStringLiteral("DINE IN"), 2},
        {QStringLiteral("TAKE AWAY"), 3},   {QStringLiteral("ONLINE ORDER - DELIVERY"), 4},
        {QStringLiteral("GENERAL"), 5},     {QStringLiteral("ONLINE ORDER - TAKE AWAY"), 6},
        {QStringLiteral("TABLE ORDER"), 7},
    };
    const QString name = ticketService.trimmed();
    for (const auto& [known, id] : exact) {
        if (name == known) {
            return id;
        }
    }
    // Kiosk and other channels of a kind name it last ("KIOSK - DINE IN").
    if (name.endsWith(QLatin1StringView("DINE IN"))) {
        return 2;
    }
    if (name.endsWith(QLatin1StringView("TAKE AWAY"))) {
        return 3;
    }
    if (name.endsWith(QLatin1StringView("DELIVERY"))) {
        return 1;
    }
    return std::nullopt;
}

}  // namespace kds::backoffice
