#pragma once

// The reference data the back office serves for a branch: a busy seaside restaurant's
// kitchen, with its floor plan, stations, preset notes, courses, menu and services. Every
// list comes the way the real server sends it: a map of records keyed by id with an
// "ordinal" list of those ids, values of loose kinds (ids as numbers or texts, flags as
// 1, "true" or true) and names with HTML character references.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace kds::backoffice {

struct SampleBranch {
    qint64 id = 0;
    qint64 companyId = 0;
    QString companyName;
    QString name;  // as the server sends it, HTML references included
    QString country;
    QString timezone;

    bool operator==(const SampleBranch&) const = default;
};

// The two branches of the sample company, both in "Australia/Sydney".
[[nodiscard]] QList<SampleBranch> sampleBranches();

// The "result" payloads, each one JSON value.
[[nodiscard]] QByteArray branchRecordJson(const SampleBranch& branch);
// The branch choice of a sign-in: the branches keyed by id with their "ordinal" list.
[[nodiscard]] QByteArray branchListJson(const QList<SampleBranch>& branches);
[[nodiscard]] QByteArray printerGroupsJson(const SampleBranch& branch);
[[nodiscard]] QByteArray kitchenConfigJson(const SampleBranch& branch);
[[nodiscard]] QByteArray notesJson(const SampleBranch& branch);
[[nodiscard]] QByteArray courseAliasesJson(const SampleBranch& branch);
// The KDS category tree: children under "CategoryKDS_", three levels at the deepest.
[[nodiscard]] QByteArray kdsCategoriesJson(const SampleBranch& branch);
[[nodiscard]] QByteArray menuCategoriesJson(const SampleBranch& branch);
[[nodiscard]] QByteArray areasJson(const SampleBranch& branch);
[[nodiscard]] QByteArray tablesJson(const SampleBranch& branch);
[[nodiscard]] QByteArray servicesJson(const SampleBranch& branch);

// The id the real server gives a kind of service, the same in every branch, from the name a
// ticket carries ("DINE IN", "ONLINE ORDER - TAKE AWAY", ...): 1 delivery, 2 dine in, 3 take
// away, 4 online delivery, 5 general, 6 online take away, 7 table order. The customer display
// groups its choices by these ids. None for a name it does not know.
[[nodiscard]] std::optional<qint64> serverServiceId(const QString& ticketService);

}  // namespace kds::backoffice
