#pragma once

#include "db/Database.h"
#include "framework/ui/FrmBase.h"

#include <functional>

class QTreeWidget;

namespace nv {

// The maintenance items of the system menu, the edition switch of the help menu and the
// automatic backup at exit, on the data module's account set.
namespace MaintenanceActions {

void backup();           // "备份当前账套数据"
void restore();          // "恢复旧的账套数据"
void compact();          // "维护\整理当前账套"
void autoBackupAtExit(); // when AutoBackup is 1 in the single-user edition
void upgradeToNetwork(); // "升级到网络版"
void convertToSingle();  // "转换到单机版"

// The open pages' list queries: closed around work that needs the file to itself, and
// run again after work that changed their rows.
void withPageQueriesClosed(const std::function<void()>& work);
void refreshOpenPages();

}

// The initialisation dialog (TfrmInitSys): chosen tables emptied one row at a time, each
// in its own transaction (a bill type with its lines), with the outcome in the row.
class InitSysDialog : public FrmBase
{
    Q_OBJECT
public:
    explicit InitSysDialog(Database& db, QWidget* parent = nullptr);
    void start();
    QTreeWidget* list() const { return m_list; }

private:
    Database& m_db;
    QTreeWidget* m_list = nullptr;
};

}
