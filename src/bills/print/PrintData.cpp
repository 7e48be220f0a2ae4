#include "bills/print/PrintData.h"

#include "db/Database.h"

#include <algorithm>

namespace nv {

namespace {

const QString kLineNumber = QStringLiteral("序号");

void tidyLines(ReportTable& lines)
{
    const int sh = lines.indexOf(kLineNumber);
    if (sh > 0) {
        lines.columns.move(sh, 0);
        for (QVariantList& row : lines.rows)
            if (sh < row.size())
                row.move(sh, 0);
    }
    if (sh >= 0)
        std::stable_sort(lines.rows.begin(), lines.rows.end(), [](const QVariantList& a, const QVariantList& b) {
            return a.value(0).toLongLong() < b.value(0).toLongLong();
        });
    for (ReportColumn& c : lines.columns)
        c.sum = c.format == FormatKind::Money || c.format == FormatKind::Count;
}

}

QString templateMissingOnOutputText()
{
    return QStringLiteral("报表文件不存在，请与软件开发商联系。(官方网站%1)").arg(kVendorWebAddress);
}

QString printFailedText(const QString& error)
{
    return QStringLiteral("打印失败，调用打印进程出错，错误信息：%1; 请与软件开发商联系。(官网%2)").arg(error, kVendorWebAddress);
}

ReportData billReport(TBillType kind, ReportTable header, ReportTable lines)
{
    ReportData d;
    d.title = printKindInfo(kind).title;
    d.master = std::move(header);
    d.masterRow = 0;
    d.detail = std::move(lines);
    tidyLines(d.detail);
    return d;
}

PrintLoad loadBillReport(Database& db, TBillType kind, const QString& billCode, ReportData* out, QString* error)
{
    const PrintKindInfo& info = printKindInfo(kind);
    if (info.headerTable.isEmpty())
        return PrintLoad::NotFound;
    const QString code = billCode.trimmed();

    // The table name comes from the kind table, never from input.
    const QString headerSql =
        info.warehouse
            ? QStringLiteral("SELECT a.*, b.CKName FROM %1 a LEFT JOIN ZlCKInfo b ON b.ID=a.CKid WHERE a.BillCode=:sCode")
            : QStringLiteral("SELECT * FROM %1 WHERE BillCode=:sCode");
    SqlQuery header(db, headerSql.arg(info.headerTable));
    header.bindText(QStringLiteral(":sCode"), code);
    if (!header.exec()) {
        if (error)
            *error = header.errorText();
        return PrintLoad::ReadError;
    }
    ReportTable master = tableFromQuery(header);
    if (master.rows.isEmpty())
        return PrintLoad::NotFound;

    SqlQuery lines(db, info.linesSql);
    lines.bindText(QStringLiteral(":sCode"), code);
    if (!lines.exec()) {
        if (error)
            *error = lines.errorText();
        return PrintLoad::ReadError;
    }
    *out = billReport(kind, std::move(master), tableFromQuery(lines));
    return PrintLoad::Ok;
}

ReportData gridReport(const QString& title, const GridPrintRequest& request)
{
    ReportData d;
    d.title = request.title.trimmed().isEmpty() ? title : request.title.trimmed();
    d.detail = tableFromModel(request);
    d.master = d.detail;
    d.masterRow = qBound(0, request.currentRow, qMax(0, d.detail.rowCount() - 1));
    return d;
}

}
