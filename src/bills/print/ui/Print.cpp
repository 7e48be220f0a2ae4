#include "bills/print/ui/Print.h"

#include "base/AppState.h"
#include "base/Prompt.h"
#include "bills/print/PrintData.h"
#include "bills/print/ui/ReportWindow.h"

#include <QAbstractItemModel>

namespace nv {

bool PrintRecord(Database& db, TBillType kind, const QString& billCode, QWidget* parent)
{
    if (billCode.trimmed().isEmpty() || !isBillPrintKind(kind)) {
        ShowWarning(kNoDataToPrint);
        return false;
    }
    ReportWindow frm(parent);
    return frm.ShowReport(db, kind, billCode);
}

bool PrintBill(Database& db, TBillType kind, const QString& billCode, QWidget* parent)
{
    ReportData data;
    QString error;
    switch (loadBillReport(db, kind, billCode, &data, &error)) {
    case PrintLoad::Ok:
        break;
    case PrintLoad::NotFound:
        ShowWarning(kBillNotSaved);
        return false;
    case PrintLoad::ReadError:
        ShowError(kReadFailed + error);
        return false;
    }
    ReportWindow frm(parent);
    return frm.ShowReport(kind, data.master, data.detail);
}

bool PrintGrid(TBillType kind, const GridPrintRequest& request, QWidget* parent)
{
    ReportWindow frm(parent);
    return frm.ShowReport(kind, request);
}

bool PrintGrid(const GridPrintRequest& request, QWidget* parent)
{
    if (!request.model || request.model->rowCount() == 0) {
        ShowWarning(kNoDataToPrint);
        return false;
    }
    ReportWindow frm(parent);
    if (!frm.prepare(genericTemplateFile(appState().ProgramDir), gridReport(request.title, request)))
        return false;
    frm.exec();
    return true;
}

}
