/*
 * Exports a table model to an xlsx file and reads the result back to check it. LazyModel hands out
 * rows in batches like a database model, and fillSample gives it the column kinds the exporter
 * formats by. readSheet unpacks the workbook through a python3 child process and parses the cells
 * with QXmlStreamReader. The tests check titles, number versus text cells, dates as serial
 * numbers, flags as words, a column list that hides and reorders columns, writing rows not yet
 * fetched, and failures that leave no file; tests that read the workbook skip without python3.
 */
#include "framework/ColumnFormat.h"
#include "base/Money.h"
#include "framework/XlsxExport.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace nv;

namespace {

// A model that hands out its rows in batches, as database models do.
class LazyModel : public QAbstractTableModel
{
public:
    // rows holds every row, but only the first fetched of them are visible through rowCount until
    // fetchMore adds the next batch.
    QStringList titles;
    QList<FormatKind> kinds;
    QList<QVariantList> rows;
    int batch = 1000;
    int fetched = 0;

    // A valid parent would be a child level, which this flat table lacks.
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : fetched; }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(titles.size()); }
    QVariant data(const QModelIndex& i, int role) const override
    {
        // Display and edit roles give the raw value, and the exporter formats it by the kind read
        // from the header.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return rows[i.row()][i.column()];
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal)
            return {};
        if (role == Qt::DisplayRole)
            return titles[s];
        // The column's FormatKind travels as an int under ColumnFormatRole.
        if (role == ColumnFormatRole)
            return int(kinds[s]);
        return {};
    }
    bool canFetchMore(const QModelIndex& p) const override { return !p.isValid() && fetched < rows.size(); }
    void fetchMore(const QModelIndex& p) override
    {
        if (p.isValid())
            return;
        // Worked: 2500 rows with batch 1000 arrive as 1000, 1000 and 500. beginInsertRows takes an
        // inclusive last row, hence n - 1.
        const int n = qMin(batch, int(rows.size()) - fetched);
        beginInsertRows({}, fetched, fetched + n - 1);
        fetched += n;
        endInsertRows();
    }
};

// type is the cell's t attribute, where empty or "n" is taken as a number and anything else as
// text; value is the v or inline t text; formula records whether an f element appeared.
struct Cell { QString type; QString value; bool formula = false; };

QString pythonPath()
{
    // The system interpreter starts faster than a version manager's shim.
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFile::exists(system) ? system : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// The cells of the first worksheet, by reference ("B2"), read from the zip with Python's
// zipfile module (no unzip tool is assumed).
QMap<QString, Cell> readSheet(const QString& file, QString* sheetName = nullptr)
{
    QMap<QString, Cell> cells;
    QProcess p;
    // The script prints workbook.xml, a \n@@\n line and the first sheet's XML, with the file path
    // passed as argv[1].
    p.start(pythonPath(),
            {QStringLiteral("-c"),
             QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\n"
                            "sys.stdout.write(z.read('xl/workbook.xml').decode()+'\\n@@\\n'+z.read('xl/worksheets/sheet1.xml').decode())"),
             file});
    // A timeout, a missing interpreter or a failing script gives an empty map, which the tests
    // assert against.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return cells;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype sep = out.indexOf(QStringLiteral("\n@@\n"));
    if (sheetName) {
        QXmlStreamReader wb(out.left(sep));
        // readNextStartElement alone stops at the end of the current element, so the loop keeps
        // going until the document ends to reach the sheet elements nested inside sheets; the last
        // name seen wins.
        while (wb.readNextStartElement() || !wb.atEnd())
            if (wb.isStartElement() && wb.name() == QLatin1String("sheet"))
                *sheetName = wb.attributes().value(QStringLiteral("name")).toString();
    }
    // sep + 4 skips the four characters of the separator.
    QXmlStreamReader x(out.mid(sep + 4));
    QString ref;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        // Each c element sets ref, and the f, v or t children that follow belong to that cell, so
        // an inline string's t and a value's v both fill value.
        if (x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QStringLiteral("r")).toString();
            cells[ref].type = x.attributes().value(QStringLiteral("t")).toString();
        } else if (x.name() == QLatin1String("f")) {
            cells[ref].formula = true;
        } else if (x.name() == QLatin1String("v") || x.name() == QLatin1String("t")) {
            cells[ref].value = x.readElementText();
        }
    }
    return cells;
}

bool havePython() { return !pythonPath().isEmpty(); }

void fillSample(LazyModel& m)
{
    m.titles = {QStringLiteral("单据编号"), QStringLiteral("商品编号"), QStringLiteral("单据金额"), QStringLiteral("日期"),
                QStringLiteral("备注"), QStringLiteral("数量"), QStringLiteral("审核"), QStringLiteral("录入时间")};
    m.kinds = {FormatKind::Text, FormatKind::Text, FormatKind::Money, FormatKind::Date, FormatKind::Text, FormatKind::Count,
               FormatKind::Flag, FormatKind::Stamp};
    // The second row holds what SQLite gives: flags as 0/1, dates and stamps as text.
    m.rows = {
        {QStringLiteral("JH.20120305-00001"), QStringLiteral("00123"), QVariant::fromValue(*Money::parse(QStringLiteral("1234.5"))),
         QDate(2012, 3, 5), QStringLiteral("=1+1"), QStringLiteral("2.5"), true, QDateTime(QDate(2012, 3, 5), QTime(12, 0))},
        {QStringLiteral("JH.20120305-00002"), QStringLiteral("007"), QStringLiteral("-0.25"), QStringLiteral("2012-03-06"),
         QVariant(), 3, 0, QStringLiteral("2012-03-06 18:00:00")},
    };
}

TEST(XlsxExport, WritesTitlesNumbersAndTexts)
{
    if (!havePython())
        GTEST_SKIP() << "python3 is needed to read the workbook back";
    QTemporaryDir dir;
    LazyModel m;
    fillSample(m);
    // The column list is the display order: 0, 3, 4, 5, 2, 6, 7 writes code, date, remark,
    // quantity, amount, flag and stamp into A to G, leaving the goods code out.
    QString err, written;
    // Columns as shown: the goods code is hidden, the amount comes last.
    ASSERT_TRUE(ExportGridToXls(m, {0, 3, 4, 5, 2, 6, 7}, QStringLiteral("采购入库单管理"), dir.filePath(QStringLiteral("report")),
                                &err, &written))
        << err.toStdString();
    // A name without an extension gets .xlsx added, and the path actually written is reported
    // back.
    EXPECT_EQ(written, dir.filePath(QStringLiteral("report.xlsx")));

    QString sheet;
    const auto cells = readSheet(written, &sheet);
    ASSERT_FALSE(cells.isEmpty());
    EXPECT_EQ(sheet, QStringLiteral("采购入库单管理"));
    // Dates become serial numbers: 2012-03-05 is 40973, noon adds 0.5 and 18:00 adds 0.75. "=1+1"
    // stays text rather than a formula, and flags become words whether given as bool or 0/1.
    const struct { const char* ref; const char* value; bool number; } expected[] = {
        {"A1", "单据编号", false}, {"B1", "日期", false}, {"C1", "备注", false}, {"D1", "数量", false}, {"E1", "单据金额", false},
        {"A2", "JH.20120305-00001", false}, {"B2", "40973", true}, {"C2", "=1+1", false},
        {"D2", "2.5", true}, {"E2", "1234.5", true}, {"F2", "是", false}, {"G2", "40973.5", true},
        {"A3", "JH.20120305-00002", false}, {"B3", "40974", true}, {"D3", "3", true}, {"E3", "-0.25", true},
        {"F3", "否", false}, {"G3", "40974.75", true},
    };
    for (const auto& e : expected) {
        const QString ref = QString::fromLatin1(e.ref);
        ASSERT_TRUE(cells.contains(ref)) << e.ref;
        const Cell& c = cells[ref];
        EXPECT_EQ(c.value, QString::fromUtf8(e.value)) << e.ref;
        EXPECT_FALSE(c.formula) << e.ref;
        EXPECT_EQ(c.type.isEmpty() || c.type == QLatin1String("n"), e.number) << e.ref << " type " << c.type.toStdString();
    }
    EXPECT_FALSE(cells.contains(QStringLiteral("C3")));   // null stays empty
    EXPECT_FALSE(cells.contains(QStringLiteral("H2")));   // hidden column not written
}

TEST(XlsxExport, WritesEveryRowOfALazyModel)
{
    if (!havePython())
        GTEST_SKIP() << "python3 is needed to read the workbook back";
    QTemporaryDir dir;
    LazyModel m;
    m.titles = {QStringLiteral("序号"), QStringLiteral("金额")};
    m.kinds = {FormatKind::Integer, FormatKind::Money};
    // Only the first batch of 1000 is fetched, so the exporter must fetch the rest itself; the
    // last of 2500 rows lands in row 2501, under the title row.
    for (int i = 1; i <= 2500; ++i)
        m.rows << QVariantList{i, QStringLiteral("%1.01").arg(i)};
    m.fetchMore({});
    QString err;
    // Characters that a sheet name cannot hold do not make the export fail.
    ASSERT_TRUE(ExportGridToXls(m, {0, 1}, QStringLiteral("a/b:c"), dir.filePath(QStringLiteral("ALL.XLSX")), &err))
        << err.toStdString();
    // A name already ending in .XLSX, in any case, gets no second extension.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ALL.XLSX.xlsx"))));
    const auto cells = readSheet(dir.filePath(QStringLiteral("ALL.XLSX")));
    EXPECT_EQ(cells.value(QStringLiteral("A2501")).value, QStringLiteral("2500"));
    EXPECT_EQ(cells.value(QStringLiteral("B2501")).value, QStringLiteral("2500.01"));
    EXPECT_FALSE(cells.contains(QStringLiteral("A2502")));
}

TEST(XlsxExport, FailureIsReportedAndLeavesNothing)
{
    QTemporaryDir dir;
    LazyModel m;
    fillSample(m);
    QString err;
    // The folder does not exist, so writing fails, err is set and no file is left.
    const QString target = dir.filePath(QStringLiteral("missing-folder/report"));
    EXPECT_FALSE(ExportGridToXls(m, {0}, QStringLiteral("x"), target, &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".xlsx")));

    // Column 9 lies beyond the eight columns, so the export fails and leaves no file, hidden ones
    // included.
    EXPECT_FALSE(ExportGridToXls(m, {0, 9}, QStringLiteral("x"), dir.filePath(QStringLiteral("r")), &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);

    // exportFileName trims the name, keeps .xlsx in any case, and appends .xlsx to anything else,
    // even .xls.
    EXPECT_EQ(exportFileName(QStringLiteral(" report ")), QStringLiteral("report.xlsx"));
    EXPECT_EQ(exportFileName(QStringLiteral("report.Xlsx")), QStringLiteral("report.Xlsx"));
    EXPECT_EQ(exportFileName(QStringLiteral("report.xls")), QStringLiteral("report.xls.xlsx"));
}

}
