#include "framework/XlsxExport.h"

#include "base/AppState.h"
#include "framework/ColumnFormat.h"
#include "base/Money.h"
#include "base/TextUtil.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

namespace nv {

namespace {

constexpr int kMaxCellText = 32767;

// A worksheet name Excel accepts: no []:*?/\, at most 31 characters, not empty.
QString sheetNameFor(const QString& title)
{
    QString name = title.trimmed();
    static const QString bad = QStringLiteral("[]:*?/\\");
    for (QChar& c : name)
        if (bad.contains(c))
            c = QLatin1Char('_');
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    name = name.left(31);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

QString excelPattern(FormatKind kind)
{
    const int decimals = decimalsOfPattern(patternOf(kind));
    return decimals <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}

// Width in Excel's character units: double-byte characters count twice.
int textWidth(const QString& s)
{
    int w = 0;
    for (const QChar c : s)
        w += c.unicode() < 0x80 ? 1 : 2;
    return w;
}

struct Workbook
{
    lxw_workbook* wb = nullptr;
    ~Workbook()
    {
        if (wb)
            workbook_close(wb);
    }
};

// A date or stamp from the model: a date value, or the stored text "yyyy-MM-dd" or
// "yyyy-MM-dd hh:mm:ss" (SQLite keeps them as text); invalid when it is neither.
QDateTime dateTimeOf(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString text = v.toString().trimmed();
    if (text.size() == 10)
        return QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    QDateTime t = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    return t;
}

QString libraryError(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

}

QString exportFileName(const QString& chosen)
{
    const QString name = chosen.trimmed();
    return hasExtension(name, QStringLiteral(".xlsx")) ? name : name + QStringLiteral(".xlsx");
}

bool ExportGridToXls(const QAbstractItemModel& model, const QList<int>& visibleColumns, const QString& title,
                     const QString& fileName, QString* error, QString* writtenFile, const ExportProgress& progress)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (error)
        error->clear();
    const QString target = exportFileName(fileName);
    if (writtenFile)
        *writtenFile = target;
    if (fileName.trimmed().isEmpty())
        return fail(QStringLiteral("没有指定导出文件名。"));
    for (int c : visibleColumns)
        if (c < 0 || c >= model.columnCount())
            return fail(QStringLiteral("导出的列不存在：%1").arg(c));

    const QFileInfo info(target);
    const QString partial = info.absolutePath() + QStringLiteral("/.") + info.fileName()
                            + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    const QByteArray partialPath = QFile::encodeName(partial);
    const QByteArray tmpDir = QFile::encodeName(QDir::tempPath());

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;   // rows go to disk as written: exports of any size
    options.tmpdir = const_cast<char*>(tmpDir.constData());
    options.use_zip64 = LXW_TRUE;

    bool ok = false;
    QString reason;
    {
        Workbook book;
        book.wb = workbook_new_opt(partialPath.constData(), &options);
        if (!book.wb)
            return fail(QStringLiteral("不能创建文件：%1").arg(target));

        QByteArray sheetName = sheetNameFor(title).toUtf8();
        if (workbook_validate_sheet_name(book.wb, sheetName.constData()) != LXW_NO_ERROR)
            sheetName = "Sheet1";
        lxw_worksheet* sheet = workbook_add_worksheet(book.wb, sheetName.constData());
        if (!sheet) {
            workbook_close(book.wb);
            book.wb = nullptr;
            QFile::remove(partial);
            return fail(QStringLiteral("不能创建工作表（临时文件夹 %1 不可写？）").arg(QDir::tempPath()));
        }

        lxw_format* bold = workbook_add_format(book.wb);
        format_set_bold(bold);
        lxw_format* dateFormat = workbook_add_format(book.wb);
        format_set_num_format(dateFormat, "yyyy-mm-dd");
        lxw_format* stampFormat = workbook_add_format(book.wb);
        format_set_num_format(stampFormat, "yyyy-mm-dd hh:mm:ss");

        // Per column: kind, number format, width.
        const int n = int(visibleColumns.size());
        QList<FormatKind> kinds(n, FormatKind::Text);
        QList<lxw_format*> formats(n, nullptr);
        for (int i = 0; i < n; ++i) {
            const QVariant k = model.headerData(visibleColumns[i], Qt::Horizontal, ColumnFormatRole);
            if (k.isValid())
                kinds[i] = FormatKind(k.toInt());
            if (isNumericKind(kinds[i])) {
                formats[i] = workbook_add_format(book.wb);
                const QByteArray pattern = excelPattern(kinds[i]).toLatin1();
                format_set_num_format(formats[i], pattern.constData());
            }
            const QString caption = model.headerData(visibleColumns[i], Qt::Horizontal, Qt::DisplayRole).toString();
            worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), qMax(10, textWidth(caption) + 2), nullptr);
        }

        lxw_error e = LXW_NO_ERROR;
        for (int i = 0; i < n && e == LXW_NO_ERROR; ++i) {
            const QByteArray caption =
                model.headerData(visibleColumns[i], Qt::Horizontal, Qt::DisplayRole).toString().left(kMaxCellText).toUtf8();
            e = worksheet_write_string(sheet, 0, lxw_col_t(i), caption.constData(), bold);
        }

        auto& lazy = const_cast<QAbstractItemModel&>(model);   // fetching more rows does not change the data
        int row = 0;
        while (e == LXW_NO_ERROR) {
            if (row >= model.rowCount()) {
                if (!model.canFetchMore(QModelIndex()))
                    break;
                lazy.fetchMore(QModelIndex());
                if (row >= model.rowCount())
                    break;
            }
            if (row + 1 >= kXlsxMaxRows) {
                reason = QStringLiteral("数据行数超过电子表格的上限（%1 行）。").arg(kXlsxMaxRows - 1);
                break;
            }
            if (progress && row % 500 == 0 && !progress(row)) {
                reason = kExportCancelledText;
                break;
            }
            const lxw_row_t xr = lxw_row_t(row + 1);
            for (int i = 0; i < n && e == LXW_NO_ERROR; ++i) {
                const QModelIndex idx = model.index(row, visibleColumns[i]);
                QVariant v = model.data(idx, Qt::EditRole);
                if (!v.isValid())
                    v = model.data(idx, Qt::DisplayRole);
                if (!v.isValid() || v.isNull())
                    continue;
                const lxw_col_t xc = lxw_col_t(i);
                const FormatKind kind = kinds[i];
                // Flags as the grid shows them ("是"/"否"), not as TRUE/FALSE or 1/0.
                if (kind == FormatKind::Flag || v.metaType().id() == QMetaType::Bool) {
                    const QString shown = formatValue(FormatKind::Flag, v);
                    e = worksheet_write_string(sheet, xr, xc, shown.toUtf8().constData(), nullptr);
                    continue;
                }
                // Dates and stamps as date cells, shown as the grid shows them.
                if (kind == FormatKind::Date || kind == FormatKind::Stamp || v.metaType().id() == QMetaType::QDate
                    || v.metaType().id() == QMetaType::QDateTime) {
                    const QDateTime t = dateTimeOf(v);
                    if (t.isValid()) {
                        const bool stamp = kind == FormatKind::Stamp || (kind != FormatKind::Date && t.time() != QTime(0, 0));
                        lxw_datetime d{t.date().year(), t.date().month(), t.date().day(),
                                       t.time().hour(), t.time().minute(), double(t.time().second())};
                        e = worksheet_write_datetime(sheet, xr, xc, &d, stamp ? stampFormat : dateFormat);
                        continue;
                    }
                }
                switch (v.metaType().id()) {
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Double:
                case QMetaType::Float:
                    e = worksheet_write_number(sheet, xr, xc, v.toDouble(), formats[i]);
                    continue;
                default:
                    break;
                }
                if (v.metaType() == QMetaType::fromType<Money>()) {
                    e = worksheet_write_number(sheet, xr, xc, v.value<Money>().toDouble(), formats[i]);
                    continue;
                }
                const QString text = v.toString();
                if (isNumericKind(kinds[i])) {
                    if (auto m = Money::parse(text)) {
                        e = worksheet_write_number(sheet, xr, xc, m->toDouble(), formats[i]);
                        continue;
                    }
                }
                if (text.isEmpty())
                    continue;
                e = worksheet_write_string(sheet, xr, xc, text.left(kMaxCellText).toUtf8().constData(), nullptr);
            }
            ++row;
        }
        if (e != LXW_NO_ERROR && reason.isEmpty())
            reason = libraryError(e);
        const lxw_error closed = workbook_close(book.wb);
        book.wb = nullptr;
        if (closed != LXW_NO_ERROR && reason.isEmpty())
            reason = libraryError(closed);
        ok = reason.isEmpty();
    }

    if (!ok) {
        QFile::remove(partial);
        return fail(reason);
    }
    if (QFile::exists(target) && !QFile::remove(target)) {
        QFile::remove(partial);
        return fail(QStringLiteral("不能替换文件：%1").arg(target));
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return fail(QStringLiteral("不能写入文件：%1").arg(target));
    }
    return true;
}

}
