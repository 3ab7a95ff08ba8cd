#pragma once

// The states of the signed-in session holder (user_information_cubit.h).

#include "core/json/json.h"
#include "shared/domain/entities/area_entity.h"
#include "shared/domain/entities/branch_entity.h"
#include "shared/domain/entities/category_entity.h"
#include "shared/domain/entities/category_kds_entity.h"
#include "shared/domain/entities/config_entity.h"
#include "shared/domain/entities/course_alias_entity.h"
#include "shared/domain/entities/note_entity.h"
#include "shared/domain/entities/printer_group_entity.h"
#include "shared/domain/entities/table_entity.h"
#include "shared/domain/entities/user_entity.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace kds {

// Nobody is signed in.
struct UserInformationNotDefinedState {
    // True only when the session ended because the server refused the refresh token, so
    // the menu can say that the session expired. None counts as false.
    std::optional<bool> isRefreshTokenExpired;

    bool operator==(const UserInformationNotDefinedState&) const = default;
};

// A signed-in session: who, with which tokens, at which branch, and the branch's reference
// data. The branch's tables travel inside the configuration; `tables` stays empty for a
// session set up by sign-in or reload.
struct UserInformationDefinedState {
    UserEntity user;
    std::optional<BranchEntity> branch;
    QList<NoteEntity> notes;
    QList<PrinterGroupEntity> printerGroups;
    std::optional<ConfigEntity> config;
    QList<CourseAliasEntity> courseAliases;
    QList<CategoryKdsEntity> categoriesKds;  // the tree's top level
    QList<CategoryEntity> categories;
    QList<TableEntity> tables;
    QList<AreaEntity> areas;

    // The session document: "user", "branch", "config", "notes", "printer_groups",
    // "course_alias", "categories_kds", "categories", "tables", "areas", in that order.
    // It is what the holder persists and what an offline session saves.
    void toJson(JsonWriter& writer) const;
    [[nodiscard]] QByteArray toJson() const;

    // Reads a session document back. Throws ModelReadError when the document does not
    // describe a whole session: "user" missing or not a map, a model that fails its read,
    // a list holding anything but maps. A branch time-zone name the zone database does
    // not know (the empty name included) is logged and kept: its times show in the
    // default zone, as after a sign-in with that name.
    [[nodiscard]] static UserInformationDefinedState fromJson(const JsonValue& document);

    // Menu category id (as text) to ordinal, over the categories in order: a later category
    // with the same id replaces an earlier one.
    [[nodiscard]] QHash<QString, qint64> categoryOrdinalById() const;

    bool operator==(const UserInformationDefinedState&) const = default;
};

using UserInformationState = std::variant<UserInformationNotDefinedState, UserInformationDefinedState>;

// The signed-in state, or null when nobody is signed in. Valid while state lives.
[[nodiscard]] inline const UserInformationDefinedState* definedSession(const UserInformationState& state) {
    return std::get_if<UserInformationDefinedState>(&state);
}

}  // namespace kds
