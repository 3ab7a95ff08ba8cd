#pragma once

#include <QtGlobal>

namespace kds {

// Which concrete kind a value is.
//
// Every entity struct carries a `kind` field, last, that its defaulted operator== compares
// like any other field. Plain entities leave it at `entity`; a model (an entity plus its JSON
// conversions, derived from the entity without adding members) sets it to `model` in every
// constructor. So a value read from the server never equals a plain entity with the same
// fields, and a model copied into an entity variable or list (sliced) still remembers that it
// came from JSON, as the rest of the system expects: "the models are entities".
//
// Build plain entities with designated initialisers and leave `kind` out; turn any entity
// into a model with the model's fromEntity.
enum class ValueKind : quint8 { entity, model };

}  // namespace kds
