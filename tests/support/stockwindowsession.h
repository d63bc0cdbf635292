#pragma once
// What the stock window tests start from: a fresh database with the stock
// fixture, the first administrator signed in and every question answered
// yes; and items of the code tree. Header only: it needs the window
// libraries, which the support library does not link.
#include "app/session.h"
#include "common/appcontext.h"
#include "common/messages.h"
#include "security/password.h"
#include "security/users.h"
#include "../core/stock/stockfixture.h"
#include "testdb.h"

#include <memory>

namespace hl::test {

// A main window stand-in that keeps the windows it is asked to host.
struct RecordingHost : WindowHost {
    QList<HostedWindow*>* into;
    explicit RecordingHost(QList<HostedWindow*>* list) : into(list) {}
    bool host(HostedWindow* w) override
    {
        into->append(w);
        return true;
    }
    void refreshOperator() override {}
};

inline void StartStockWindowSession(std::unique_ptr<Database>& db, std::unique_ptr<StockFixture>& fx)
{
    db = fresh();
    fx = std::make_unique<StockFixture>(*db);
    MessageLog::setAutoAnswer(true);
    StartSession(*db, LoadSession(*db, SetFirstAdministrator(*db, QStringLiteral("pw"))));
}

inline void EndStockWindowSession(std::unique_ptr<Database>& db, std::unique_ptr<StockFixture>& fx)
{
    EndSession();
    fx.reset();
    db.reset();
}

// An item named "物品"+number under `parent`; a group bears the mark "*".
inline qint64 insertTreeItem(Database& db, const QString& number, const QString& code, const QString& parent, bool group,
                             const QList<QPair<QString, QVariant>>& more = {})
{
    return insertRow(db, QStringLiteral("JC_WPINFO"),
                     QList<QPair<QString, QVariant>>{{"WP_NO", number}, {"WP_MC", QStringLiteral("物品") + number}, {"WP_CCBM", code},
                                                     {"WP_SJBM", parent}, {"WP_SFXJ", group ? QStringLiteral("*") : QString("")}}
                         + more);
}

}  // namespace hl::test
