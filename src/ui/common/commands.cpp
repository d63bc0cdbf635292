/*
 * Keeps a global table from command name to handler. RunCommand looks the name up first, so a
 * command without a handler returns false with no message; only then does it check the permission
 * and show the refusal.
 */
#include "common/commands.h"

#include "common/appcontext.h"
#include "common/messages.h"

#include <QHash>

namespace hl {

static QHash<QString, CommandHandler>& handlers()
{
    static QHash<QString, CommandHandler> h;
    return h;
}

// Registering a name a second time replaces the first handler.
void RegisterCommand(const QString& name, CommandHandler handler) { handlers().insert(name, std::move(handler)); }

bool HasCommandHandler(const QString& name) { return handlers().contains(name); }

bool RunCommand(const QString& name)
{
    const auto it = handlers().constFind(name);
    if (it == handlers().constEnd())
        return false;
    if (!Allowed(name)) {
        ShowError(nullptr, QStringLiteral("错误:无此权限"));
        return false;
    }
    (*it)();
    return true;
}

}  // namespace hl
