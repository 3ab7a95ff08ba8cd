/*
 * Keeps the message as UTF-8, which message() decodes again.
 */
#include "shared/data/models/model_read_error.h"

namespace kds {

ModelReadError::ModelReadError(const QString& message) : std::runtime_error(message.toStdString()) {}

}  // namespace kds
