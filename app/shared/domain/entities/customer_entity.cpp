#include "shared/domain/entities/customer_entity.h"

#include <QRegularExpression>

namespace kds {

QString CustomerEntity::firstNameWord() const {
    const QString trimmed = firstName.trimmed();
    if (trimmed.isEmpty()) {
        return firstName;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return trimmed.split(blanks).constFirst();
}

}  // namespace kds
