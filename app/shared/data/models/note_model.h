#pragma once

#include "core/json/json.h"
#include "shared/domain/entities/note_entity.h"

namespace kds {

class NoteModel : public NoteEntity {
public:
    NoteModel() { kind = ValueKind::model; }
    explicit NoteModel(const NoteEntity& entity) : NoteEntity(entity) { kind = ValueKind::model; }

    // Every key as its text form, "" when missing; "name" HTML-decoded.
    [[nodiscard]] static NoteModel fromMap(const JsonValue& record);
    [[nodiscard]] static NoteModel fromEntity(const NoteEntity& entity) { return NoteModel(entity); }

    // "id", "fk_branch", "name", "ordinal", "active".
    void toMap(JsonWriter& writer) const;
};

}  // namespace kds
