/*
 * Starts and ends an operator session. StartSession fills a new AppContext with the database, the
 * operator, a tdblink and the ime and col1 names from the system ini file. It installs the
 * context, registers every subsystem's commands, and returns a new main window that is not shown
 * yet. EndSession deletes the window held in App().main and clears the context.
 */
#include "app/session.h"

#include "common/commands.h"
#include "app/mainwindow.h"
#include "app/parameterwindow.h"
#include "masterdata/masterdatacommands.h"
#include "security/securitywindows.h"
#include "stock/documents.h"
#include "stock/stockwindows.h"
#include "finance/financewindows.h"
#include "maintenance/maintenancewindows.h"
#include "common/appcontext.h"
#include "finance/receipts.h"
#include "data/inifile.h"

namespace hl {

MainWindow* StartSession(Database& db, const Session& who)
{
    auto ctx = std::make_unique<AppContext>();
    ctx->db = &db;
    ctx->session = who;
    ctx->link = std::make_unique<tdblink>(db);
    ctx->imeName = IniFile::read(QStringLiteral("system"), QStringLiteral("ime"), SysFilePath());
    ctx->printerName = IniFile::read(QStringLiteral("system"), QStringLiteral("col1"), SysFilePath());
    SetApp(std::move(ctx));
    // The parameter dialog opens over the main widget.
    RegisterCommand(QStringLiteral("act_cssz_ok"), [] { OpenParameters(MainWidget()); });
    RegisterStockDocumentDeleters();
    RegisterMoneyDocumentDeleters();
    RegisterSecurityCommands();
    RegisterMasterDataCommands();
    RegisterStockCommands();
    RegisterFinanceCommands();
    RegisterMaintenanceCommands();
    return new MainWindow;
}

void EndSession()
{
    // Without a context there is nothing to end, so a second call does nothing.
    if (!HasApp())
        return;
    delete App().main;
    SetApp(nullptr);
}

}  // namespace hl
