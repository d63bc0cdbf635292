/*
 * Builds the error's user-facing text by putting the fixed prefix before the message.
 */
#include "data/error.h"

namespace hl {

static const QString kPrefix = QStringLiteral("错误:");

Error::Error(const QString& message)
    : std::runtime_error((kPrefix + message).toStdString()), message_(message), text_(kPrefix + message)
{
}

void RaiseError(const QString& message) { throw Error(message); }

}  // namespace hl
