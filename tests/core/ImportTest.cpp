#include "cli/CliAccountSet.h"
#include "core/CliFixture.h"
#include "core/TestDb.h"

#include "base/Clock.h"
#include "base/Money.h"
#include "basedata/ImportTemplates.h"
#include "basedata/ImportWorkbook.h"
#include "basedata/Importer.h"
#include "basedata/MasterStore.h"
#include "framework/ClassStore.h"
#include "framework/XlsxExport.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <sys/resource.h>
#include <zlib.h>
#include <QTemporaryDir>

#include <xlsxwriter.h>

using namespace nv;
using namespace nv::test;

namespace {

const QString kFixtures = QStringLiteral(NV_FIXTURES_DIR "/import/");

// A workbook written by the program's own export, as users get from the templates.
QString writeXlsx(const QTemporaryDir& dir, const QString& name, const QStringList& titles, const QList<QVariantList>& rows)
{
    const QString file = dir.filePath(name);
    const ImportTableModel model(titles, rows);
    QString err;
    EXPECT_TRUE(ExportGridToXls(model, model.allColumns(), QStringLiteral("数据"), file, &err)) << err.toStdString();
    return file;
}

ImportSheet readFirstSheet(const QString& file)
{
    QString err;
    const auto book = ImportWorkbook::read(file, &err);
    EXPECT_TRUE(book) << err.toStdString();
    return book && !book->sheets().isEmpty() ? book->sheets().first() : ImportSheet();
}

// A ZIP file written part by part, each part's text made in pieces and deflated as it comes,
// so that a test can make a workbook that unpacks to far more than the test ever holds.
class ZipWriter
{
public:
    using Pieces = std::function<bool(QByteArray* piece)>;   // false when no piece is left

    void add(const QByteArray& name, const QByteArray& text)
    {
        bool given = false;
        add(name, [&](QByteArray* piece) {
            if (given)
                return false;
            *piece = text;
            given = true;
            return true;
        });
    }

    void add(const QByteArray& name, const Pieces& pieces)
    {
        z_stream z{};
        deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        QByteArray packed, piece;
        uLong crc = crc32(0, nullptr, 0);
        quint64 size = 0;
        char out[1 << 16];
        bool more = true;
        while (more) {
            piece.clear();
            more = pieces(&piece);
            crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.constData()), uInt(piece.size()));
            size += quint64(piece.size());
            z.next_in = reinterpret_cast<Bytef*>(piece.data());
            z.avail_in = uInt(piece.size());
            do {
                z.next_out = reinterpret_cast<Bytef*>(out);
                z.avail_out = sizeof out;
                deflate(&z, more ? Z_NO_FLUSH : Z_FINISH);
                packed.append(out, qsizetype(sizeof out - z.avail_out));
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
        const quint32 offset = quint32(m_bytes.size());
        header(0x04034b50, name, quint32(crc), quint32(packed.size()), quint32(size), 0, false);
        m_bytes += packed;
        header(0x02014b50, name, quint32(crc), quint32(packed.size()), quint32(size), offset, true);
        ++m_count;
    }

    QByteArray finish()
    {
        const quint32 at = quint32(m_bytes.size());
        QByteArray end;
        le(end, 0x06054b50, 4);
        le(end, 0, 4);
        le(end, m_count, 2);
        le(end, m_count, 2);
        le(end, quint32(m_directory.size()), 4);
        le(end, at, 4);
        le(end, 0, 2);
        return m_bytes + m_directory + end;
    }

private:
    static void le(QByteArray& b, quint32 v, int n)
    {
        for (int i = 0; i < n; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
    }
    void header(quint32 signature, const QByteArray& name, quint32 crc, quint32 packed, quint32 size, quint32 offset,
                bool central)
    {
        QByteArray& b = central ? m_directory : m_bytes;
        le(b, signature, 4);
        if (central)
            le(b, 20, 2);
        le(b, 20, 2);
        le(b, 0, 2);
        le(b, 8, 2);   // deflated
        le(b, 0, 4);   // time and date
        le(b, crc, 4);
        le(b, packed, 4);
        le(b, size, 4);
        le(b, quint32(name.size()), 2);
        le(b, 0, 2);
        if (central) {
            le(b, 0, 2);
            le(b, 0, 2);
            le(b, 0, 2);
            le(b, 0, 4);
            le(b, offset, 4);
        }
        b += name;
    }
    QByteArray m_bytes, m_directory;
    quint32 m_count = 0;
};

// A one-sheet workbook whose sheet and shared-string parts come from the given pieces.
QByteArray workbook(const ZipWriter::Pieces& sheet, const ZipWriter::Pieces& strings)
{
    ZipWriter zip;
    zip.add("[Content_Types].xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
            "</Types>");
    zip.add("_rels/.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
            "</Relationships>");
    zip.add("xl/workbook.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
            "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    zip.add("xl/_rels/workbook.xml.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
            "</Relationships>");
    zip.add("xl/worksheets/sheet1.xml", sheet);
    zip.add("xl/sharedStrings.xml", strings);
    return zip.finish();
}

// Pieces: head, then body repeated times times, then tail.
ZipWriter::Pieces repeated(QByteArray head, QByteArray body, qint64 times, QByteArray tail)
{
    return [=, step = qint64(0)](QByteArray* piece) mutable {
        if (step == 0) {
            *piece = head;
        } else if (step <= times) {
            const qint64 n = std::min<qint64>(times - step + 1, std::max<qint64>(1, (1 << 20) / std::max<qsizetype>(1, body.size())));
            *piece = body.repeated(n);
            step += n - 1;
        } else if (step == times + 1) {
            *piece = tail;
        } else {
            return false;
        }
        ++step;
        return true;
    };
}

qint64 peakMemoryKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}

// Workbooks made to take the machine's memory are refused whole, with the limits named,
// while holding little: one huge shared string, millions of tiny ones for a single cell,
// and cells at the far right of many rows.
TEST(ImportWorkbookTest, BombWorkbooksAreRefusedInBoundedMemory)
{
    const QByteArray sheetHead = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    const QByteArray oneCell = sheetHead + "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>";
    const QByteArray sstHead = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    struct Bomb
    {
        const char* name;
        ZipWriter::Pieces sheet, strings;
    };
    const Bomb bombs[] = {
        {"one shared string of 300 MB", repeated(oneCell, {}, 0, {}),
         repeated(sstHead + "<si><t>", QByteArray(1 << 20, 'a'), 300, "</t></si></sst>")},
        {"three million tiny shared strings", repeated(oneCell, {}, 0, {}),
         repeated(sstHead, "<si><t>a</t></si>", 3'000'000, "</sst>")},
        {"a cell at the far right of 5000 rows",
         [n = 0](QByteArray* piece) mutable {
             if (n > 5001)
                 return false;
             *piece = n == 0 ? QByteArray("<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>")
                    : n <= 5000 ? QByteArray("<row r=\"%1\"><c r=\"XFD%1\"><v>1</v></c></row>").replace("%1", QByteArray::number(n))
                                : QByteArray("</sheetData></worksheet>");
             ++n;
             return true;
         },
         repeated(sstHead, {}, 0, "</sst>")},
    };
    QTemporaryDir dir;
    for (const Bomb& b : bombs) {
        SCOPED_TRACE(b.name);
        const QString file = dir.filePath(QStringLiteral("bomb.xlsx"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(workbook(b.sheet, b.strings));
        }
        ASSERT_LT(QFileInfo(file).size(), 2 * 1024 * 1024);
        const qint64 before = peakMemoryKb();
        QString err;
        const auto book = ImportWorkbook::read(file, &err);
        EXPECT_FALSE(book);
        EXPECT_TRUE(err.startsWith(QStringLiteral("文件太大，不能导入"))) << err.toStdString();
        EXPECT_LT(peakMemoryKb() - before, 256 * 1024);
    }
}

// Each format is read by content into the same cells: texts as typed (full-width
// characters and blanks kept), numbers as numbers, dates as dates, formulas as the result
// stored with them.
TEST(ImportWorkbookTest, ReadsXlsOdsAndXlsxByContent)
{
    QString err;
    QTemporaryDir dir;
    // The legacy file under a misleading name is still read as what it is.
    ASSERT_TRUE(QFile::copy(kFixtures + "goods.xls", dir.filePath("goods.xlsx")));
    for (const QString& file : {kFixtures + "goods.xls", dir.filePath("goods.xlsx"), kFixtures + "goods.ods"}) {
        SCOPED_TRACE(file.toStdString());
        const auto book = ImportWorkbook::read(file, &err);
        ASSERT_TRUE(book) << err.toStdString();
        const ImportSheet* s = book->sheet("商品");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->columns, (QStringList{"商品编码", "商品名称", "商品规格", "预设进价", "备注"}));
        ASSERT_EQ(s->rows.size(), 2);
        EXPECT_EQ(s->rows[0][1].toString(), QStringLiteral("全角　螺丝"));
        EXPECT_EQ(s->rows[0][4].toString(), QStringLiteral("  备注带空格  "));
        EXPECT_EQ(s->rows[1][0].typeId(), QMetaType::Double);
        EXPECT_EQ(importCellText(s->rows[1][0]), "1002");
        EXPECT_FALSE(s->rows[1][4].isValid());
        // The .ods stores 7 as the result of "=1+1": the stored value is what counts.
        EXPECT_DOUBLE_EQ(s->rows[1][3].toDouble(), file.endsWith(".ods") ? 7.0 : 0.25);
    }
    const auto xls = ImportWorkbook::read(kFixtures + "goods.xls", &err);
    ASSERT_TRUE(xls);
    EXPECT_EQ(xls->sheetNames(), (QStringList{"商品", "职员", "空表"}));
    EXPECT_EQ(xls->sheet("职员")->rows[0][1].toDate(), QDate(2024, 3, 1));
    EXPECT_FALSE(xls->sheet("空表")->problem.isEmpty());
    const auto ods = ImportWorkbook::read(kFixtures + "goods.ods", &err);
    ASSERT_TRUE(ods);
    EXPECT_TRUE(ods->sheet("无标题")->problem.contains("第一行没有列名"));

    // An .xlsx with a formula whose stored result differs from what it would calculate.
    const QByteArray path = QFile::encodeName(dir.filePath("formula.xlsx"));
    lxw_workbook* wb = workbook_new(path.constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_string(ws, 0, 0, "预设进价", nullptr);
    worksheet_write_formula_num(ws, 1, 0, "=1+1", nullptr, 5);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    EXPECT_DOUBLE_EQ(readFirstSheet(dir.filePath("formula.xlsx")).rows[0][0].toDouble(), 5.0);
}

TEST(ImportWorkbookTest, DamagedOrForeignFilesGiveAReason)
{
    QTemporaryDir dir;
    const QList<QPair<const char*, QByteArray>> files = {
        {"empty.xlsx", QByteArray()},
        {"text.xls", QByteArray("SpCode,SpName\nA,B\n")},
        {"truncated.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(300, 'x')},
        {"compound.xls", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\0')},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QString err;
        EXPECT_FALSE(ImportWorkbook::read(f.fileName(), &err));
        EXPECT_FALSE(err.isEmpty());
    }
    QString err;
    EXPECT_FALSE(ImportWorkbook::read(dir.filePath("missing.xlsx"), &err));
    EXPECT_FALSE(err.isEmpty());
}

class ImportTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
        QString err;
        for (const char* t : {"ZlSpClass", "ZlCustomClass", "ZlEmployeeClass"}) {
            ASSERT_TRUE(InsertClassRow(db(), t, 0, QStringLiteral("一类"), &err)) << err.toStdString();
            m_class[t] = scalar(db(), QStringLiteral("SELECT MAX(MainID) FROM %1").arg(t)).toInt();
        }
    }
    void TearDown() override
    {
        Clock::setFixed({});
        EngineTest::TearDown();
    }

    ImportOptions goodsOptions(const ImportSheet& s)
    {
        ImportOptions o;
        o.mapping = Importer::defaultMapping(importKindInfo(ImportKind::Goods), s);
        o.choices = {{"ClassID", QStringLiteral("%1)一类").arg(m_class["ZlSpClass"])}, {"SpState", "启用"}};
        return o;
    }
    // The administrator, recorded under his name 张三: he holds the import right.
    const Actor clerk = auditor(QStringLiteral("张三"));

    int count(const char* table) { return scalar(db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); }

    QTemporaryDir m_dir;
    QMap<QString, int> m_class;
};

// The shipped templates, filled in, import through the master store's rules: stamps,
// SpCount 0, unmapped prices 0, an empty discount 1, join dates without a time of day. Their
// example rows, left in unchanged, are skipped and counted.
TEST_P(ImportTest, TemplatesImportWithTheSaveRulesOfTheDialogs)
{
    QString err;
    for (ImportKind k : allImportKinds()) {
        const QString file = m_dir.filePath(importKindInfo(k).command + ".xlsx");
        ASSERT_TRUE(writeImportTemplate(k, file, &err)) << err.toStdString();
    }
    // A user's rows: the examples with one column of his own.
    auto filledIn = [](ImportSheet sheet, const char* column, const char* value) {
        for (QVariantList& row : sheet.rows)
            row[sheet.columnOf(column)] = QString::fromUtf8(value);
        return sheet;
    };
    const ImportSheet shipped = readFirstSheet(m_dir.filePath("goods.xlsx"));
    ImportResult r = Importer(db(), ImportKind::Goods, clerk).run(shipped, goodsOptions(shipped));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.rows, 0);
    EXPECT_EQ(r.skipped, 2);
    EXPECT_EQ(r.summary(), "导入商品资料成功。共导入 0 行。模板中的示例行（2 行）没有导入。");
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM ZlSpInfo").toInt(), 0);

    ImportSheet goods = filledIn(shipped, "商品规格", "M8");
    goods.rows.append(shipped.rows[1]);   // an example row left below the user's
    ImportOptions o = goodsOptions(goods);
    EXPECT_EQ(o.mapping.size(), importKindInfo(ImportKind::Goods).fields.size());
    o.mapping.remove("SpOutPrice");
    int progressCalls = 0;
    r = Importer(db(), ImportKind::Goods, clerk).run(goods, o, [&](int, int) { ++progressCalls; });
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(r.message, "导入商品资料成功。");
    EXPECT_GT(progressCalls, 0);
    EXPECT_EQ(Money::fromVariant(scalar(db(), "SELECT SpPrice FROM ZlSpInfo WHERE SpCode = 'SP0001'")), Money::fromUnits(1200));
    EXPECT_EQ(Money::fromVariant(scalar(db(), "SELECT SpOutPrice FROM ZlSpInfo WHERE SpCode = 'SP0001'")), Money());
    EXPECT_EQ(scalar(db(), "SELECT SpName FROM ZlSpInfo WHERE SpCode = 'SP0002'").toString(), "六角螺母");
    EXPECT_EQ(scalar(db(), "SELECT SpSN FROM ZlSpInfo WHERE SpCode = 'SP0001'").toString(), "6901234567892");
    EXPECT_EQ(scalar(db(), "SELECT OperMan FROM ZlSpInfo WHERE SpCode = 'SP0002'").toString(), "张三");
    EXPECT_EQ(scalar(db(), "SELECT ClassID FROM ZlSpInfo WHERE SpCode = 'SP0002'").toInt(), m_class["ZlSpClass"]);
    EXPECT_EQ(scalar(db(), "SELECT SpCount FROM ZlSpInfo WHERE SpCode = 'SP0002'").toDouble(), 0.0);

    // Partners: the second example row leaves the discount cell empty.
    ImportSheet partners = filledIn(readFirstSheet(m_dir.filePath("partners.xlsx")), "联系电话", "021-1");
    partners.rows[1][partners.columnOf("参考折扣")] = QVariant();
    ImportOptions po{Importer::defaultMapping(importKindInfo(ImportKind::Partner), partners),
                     {{"ClassID", QString::number(m_class["ZlCustomClass"])}, {"CusState", "停用"}}};
    r = Importer(db(), ImportKind::Partner, clerk).run(partners, po);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(Money::fromVariant(scalar(db(), "SELECT CusPrice FROM ZlCustom WHERE CusCode = 'KH001'")), Money::fromUnits(9500));
    EXPECT_EQ(Money::fromVariant(scalar(db(), "SELECT CusPrice FROM ZlCustom WHERE CusCode = 'GYS001'")), Money::fromInt(1));
    EXPECT_EQ(scalar(db(), "SELECT CusState FROM ZlCustom WHERE CusCode = 'GYS001'").toString(), "停用");
    EXPECT_EQ(Money::fromVariant(scalar(db(), "SELECT YsMoney FROM ZlCustom WHERE CusCode = 'KH001'")), Money());

    // Employees: a text date, and one left out (the day of the import).
    ImportSheet staff = filledIn(readFirstSheet(m_dir.filePath("employees.xlsx")), "联系电话", "139");
    staff.rows[1][staff.columnOf("入职日期")] = QVariant();
    ImportOptions eo{Importer::defaultMapping(importKindInfo(ImportKind::Employee), staff),
                     {{"ClassID", QString::number(m_class["ZlEmployeeClass"])}, {"EmpSex", "女性"}, {"EmpState", "在职"}}};
    r = Importer(db(), ImportKind::Employee, clerk).run(staff, eo);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    MasterStore employees(db(), MasterKind::Employee, clerk);
    EXPECT_EQ(employees.load("0001", &err)->value("EmpInDate").toDate(), QDate(2024, 3, 1));
    const QVariant joined = scalar(db(), "SELECT EmpInDate FROM ZlEmployee WHERE EmpCode = '0002'");
    EXPECT_EQ(joined.toDate(), QDate(2026, 3, 5));
    EXPECT_EQ(joined.toDateTime().time(), QTime(0, 0));
    EXPECT_EQ(scalar(db(), "SELECT EmpSex FROM ZlEmployee WHERE EmpCode = '0002'").toString(), "女性");
}

// Every refusal names what is wrong (the row and the column where there is one) and keeps
// nothing of the file.
TEST_P(ImportTest, BadInputIsRefusedWholeAndNamesTheRow)
{
    QString err;
    MasterStore goods(db(), MasterKind::Goods, clerk);
    ASSERT_TRUE(goods.insert({{"SpCode", "OLD"}, {"SpName", "旧"}, {"SpKg", "x"}, {"ClassID", 1}, {"SpState", "启用"}}, nullptr, &err));
    const QStringList titles{"商品编码", "商品名称", "预设进价"};
    const QList<QVariantList> good{{"A1", "一", 1.5}, {"A2", "二", "2.5"}, {"A3", "三", QVariant()}, {"A4", "四", 4}};
    struct Case {
        const char* name;
        int row;        // the data row changed (0-based), -1 none
        int column;
        QVariant value;
        std::function<void(ImportOptions&)> change;
        ImportResult::Outcome outcome;
        QString message;
    };
    const QList<Case> cases = {
        {"code not mapped", -1, 0, {}, [](ImportOptions& o) { o.mapping.remove("SpCode"); }, ImportResult::Refused,
         "请选择商品编码对应的EXCEL列。"},
        {"no class", -1, 0, {}, [](ImportOptions& o) { o.choices.remove("ClassID"); }, ImportResult::Refused,
         "请选择商品类别，如果没有商品类别请在商品资料中新增。"},
        {"class deleted meanwhile", -1, 0, {}, [](ImportOptions& o) { o.choices["ClassID"] = "999)无"; },
         ImportResult::Refused, "请选择商品类别，如果没有商品类别请在商品资料中新增。"},
        {"empty code in the 5th row", 3, 0, "  ", {}, ImportResult::Refused,
         "第5行：EXCEL文件中的商品编码字段为空，不能导入。请填好EXCEL列。"},
        {"duplicate inside the file", 2, 0, "A1", {}, ImportResult::Refused,
         "第4行：商品编码“A1”与第2行重复，不能导入。商品编码具有唯一性，不能重复。"},
        {"duplicate against the table", 1, 0, "OLD", {}, ImportResult::Refused,
         "第3行：商品编码“OLD”在系统中已存在，不能导入。商品编码具有唯一性，不能重复。"},
        {"number where text is expected", 1, 1, 3.5, {}, ImportResult::Refused,
         "第3行“商品名称”列的“3.5”是数字，这里应为文字：请把该列设为文本格式后再导入。"},
        {"text longer than the column", 0, 1, QString(51, QChar(0x87BA)), {}, ImportResult::Refused,
         "第2行“商品名称”列的文字有 51 个字，超过了 50 个字的长度。"},
        {"text where a price is expected", 3, 2, "十元", {}, ImportResult::Refused,
         "第5行“预设进价”列的“十元”不是数字，这里应为金额。"},
        {"mapped column missing", -1, 0, {}, [](ImportOptions& o) { o.mapping["SpNote"] = "备注"; },
         ImportResult::Failed, "导入商品资料失败：工作表“数据”中没有“备注”列。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QVariantList> rows = good;
        if (c.row >= 0)
            rows[c.row][c.column] = c.value;
        const ImportSheet sheet = readFirstSheet(writeXlsx(m_dir, QStringLiteral("bad.xlsx"), titles, rows));
        ImportOptions o = goodsOptions(sheet);
        if (c.change)
            c.change(o);
        const ImportResult r = Importer(db(), ImportKind::Goods, clerk).run(sheet, o);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message.toStdString(), c.message.toStdString());
        EXPECT_EQ(r.rows, 0);
        EXPECT_EQ(count("ZlSpInfo"), 1);
        EXPECT_FALSE(db().inTransaction());
    }
    // The same file imports once its faults are gone; a busy connection refuses first.
    const ImportSheet sheet = readFirstSheet(writeXlsx(m_dir, QStringLiteral("good.xlsx"), titles, good));
    ASSERT_TRUE(db().begin());
    EXPECT_EQ(Importer(db(), ImportKind::Goods, clerk).run(sheet, goodsOptions(sheet)).message, kImportBusyText);
    db().rollback();
    const ImportResult r = Importer(db(), ImportKind::Goods, clerk).run(sheet, goodsOptions(sheet));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(count("ZlSpInfo"), 5);
    EXPECT_EQ(Money::fromVariant(scalar(db(), "SELECT SpPrice FROM ZlSpInfo WHERE SpCode = 'A2'")), Money::fromUnits(25000));
}

// The import is the goods page's 导入 button: an operator who may open the page but not use
// that button imports nothing, whoever calls the importer (the dialog, the command line).
TEST_P(ImportTest, AnOperatorWithoutTheImportRightImportsNothing)
{
    ASSERT_TRUE(run(db(), "INSERT INTO ZlUserInfo (UserCode, UserName, UseState) VALUES ('u1', '李四', 1)"));
    ASSERT_TRUE(run(db(), "INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                          "SELECT 'u1', MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, IfForm FROM ZlFunModule"));
    const Actor u1 = Actor::of(QStringLiteral("u1"), QStringLiteral("李四"));
    const ImportSheet sheet = ImportWorkbook::fromGrid("数据", {{"商品编码", "商品名称"}, {"R1", "扳手"}});
    ImportResult r = Importer(db(), ImportKind::Goods, u1).run(sheet, goodsOptions(sheet));
    EXPECT_EQ(r.outcome, ImportResult::Refused);
    EXPECT_EQ(r.message, QStringLiteral("操作员“u1”没有“商品基础资料管理”中“导入”的使用权限。"));
    EXPECT_EQ(count("ZlSpInfo"), 0);

    ASSERT_TRUE(run(db(),
                    "UPDATE ZlUserModule SET CanPop = 1 WHERE UserCode = 'u1' AND ModuleEnName = :p0 AND UpKey = "
                    "(SELECT MainKey FROM ZlFunModule WHERE ModuleEnName = 'mmSpInfo')",
                    {kImportControl}));
    r = Importer(db(), ImportKind::Goods, u1).run(sheet, goodsOptions(sheet));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(scalar(db(), "SELECT OperMan FROM ZlSpInfo WHERE SpCode = 'R1'").toString(), "李四");
}

// Rows go in batches: two full ones and a rest arrive whole and in order.
TEST_P(ImportTest, ManyRowsArriveWhole)
{
    QList<QVariantList> grid{{"商品编码", "商品名称", "预设售价"}};
    for (int i = 1; i <= 250; ++i)
        grid.append({QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("批量%1").arg(i), i / 4.0});
    const ImportSheet sheet = ImportWorkbook::fromGrid("批量", grid);
    const ImportResult r = Importer(db(), ImportKind::Goods, clerk).run(sheet, goodsOptions(sheet));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(count("ZlSpInfo"), 250);
    EXPECT_EQ(scalar(db(), "SELECT SpName FROM ZlSpInfo WHERE SpCode = 'B101'").toString(), "批量101");
    EXPECT_EQ(Money::fromVariant(scalar(db(), "SELECT SpOutPrice FROM ZlSpInfo WHERE SpCode = 'B250'")), Money::fromUnits(625000));
    EXPECT_EQ(scalar(db(), "SELECT OperMan FROM ZlSpInfo WHERE SpCode = 'B201'").toString(), "张三");
}

// The legacy and OpenDocument fixtures import like an .xlsx; texts are trimmed as the master
// dialogs store them and full-width characters kept.
TEST_P(ImportTest, LegacyAndOpenDocumentFilesImport)
{
    for (const char* name : {"goods.xls", "goods.ods"}) {
        SCOPED_TRACE(name);
        QString err;
        const auto book = ImportWorkbook::read(kFixtures + name, &err);
        ASSERT_TRUE(book) << err.toStdString();
        const ImportSheet& sheet = *book->sheet("商品");
        const ImportResult r = Importer(db(), ImportKind::Goods, clerk).run(sheet, goodsOptions(sheet));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(scalar(db(), "SELECT SpName FROM ZlSpInfo WHERE SpCode = 'X001'").toString(), QStringLiteral("全角　螺丝"));
        EXPECT_EQ(scalar(db(), "SELECT SpNote FROM ZlSpInfo WHERE SpCode = 'X001'").toString(), QStringLiteral("备注带空格"));
        EXPECT_EQ(scalar(db(), "SELECT SpName FROM ZlSpInfo WHERE SpCode = '1002'").toString(), QStringLiteral("六角螺母"));
        SqlQuery clear(db(), "DELETE FROM ZlSpInfo");
        ASSERT_TRUE(clear.exec());
    }
}

NV_ON_BOTH_ENGINES(ImportTest);

class ImportCommandTest : public CliTest<>
{
};

// The command maps columns by their titles unless told otherwise, prints the dialog's
// messages and exits 1 with nothing imported on a refusal, 2 on a usage error.
TEST_P(ImportCommandTest, ImportsWithTheDialogsRules)
{
    QString err;
    ASSERT_TRUE(InsertClassRow(target(), "ZlSpClass", 0, QStringLiteral("五金"), &err)) << err.toStdString();
    const QString cls = scalar(target(), "SELECT MAX(MainID) FROM ZlSpClass").toString();
    QTemporaryDir dir;
    const QString file = writeXlsx(dir, "goods.xlsx", {"编码", "商品名称", "单价"},
                                   {{"C1", "一", 1.5}, {"C2", "二", 2}});
    auto count = [&] { return scalar(target(), "SELECT COUNT(*) FROM ZlSpInfo").toInt(); };
    struct Case { QStringList args; int exit; int rows; };
    const QList<Case> cases = {
        {{"import", "goods", file, "--class", cls}, 1, 0},   // no column titled 商品编码
        {{"import", "goods", file, "--map", "商品编码=编码"}, 1, 0},   // no class
        {{"import", "goods", file, "--class", cls, "--map", "SpCode=编码", "--map", "颜色=单价"}, 2, 0},
        {{"import", "goods", file, "--class", cls, "--map", "SpCode=编码", "--sheet", "无此表"}, 1, 0},
        {{"import", "goods", dir.filePath("missing.xlsx"), "--class", cls}, 1, 0},
        {{"import", "stock", file}, 2, 0},
        {{"import", "goods", file, "--class", cls, "--state", "停用", "--map", "SpCode=编码", "--map", "预设进价=单价"}, 0, 2},
        {{"import", "goods", file, "--class", cls, "--map", "SpCode=编码"}, 1, 2},   // the codes exist now
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        cli::setInput(QStringLiteral("\n"));   // admin's empty password
        EXPECT_EQ(run(QStringList(c.args) << QStringLiteral("--as") << QStringLiteral("admin")), c.exit);
        EXPECT_EQ(count(), c.rows);
    }
    EXPECT_EQ(Money::fromVariant(scalar(target(), "SELECT SpPrice FROM ZlSpInfo WHERE SpCode = 'C1'")), Money::fromUnits(15000));
    EXPECT_EQ(scalar(target(), "SELECT SpState FROM ZlSpInfo WHERE SpCode = 'C2'").toString(), "停用");
}

NV_ON_BOTH_ENGINES(ImportCommandTest);
