/*
 * Reads a spreadsheet file into named sheets of cell values for import. read chooses the reader
 * from the first bytes: .xlsx is parsed here from its XML parts over liborcus's unzipping, .ods
 * goes through liborcus's filter with the Factory, Sheet and SharedStrings callbacks, and OLE
 * compound files go to FreeXL. Every reader fills a Grid through put, which charges each newly
 * reached cell against a per-thread budget and throws WorkbookTooLarge when it runs out; read
 * resets that budget per file and turns the throw into its message. fromGrid then turns each grid
 * into titled columns and equal-width rows.
 */
#include "basedata/ImportWorkbook.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include <freexl.h>
#include <orcus/exception.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

namespace nv {

namespace {

using Grid = QList<QVariantList>;

// What a file may unpack to, and how many cells (rows and columns reached, filled or not)
// a reading may hold: beyond these a file is refused, so that a small hostile file (a
// "zip bomb", one huge string, millions of strings or a cell at the far corner) cannot take
// the machine's memory. A real import of goods or customers stays far below both.
constexpr qint64 kMaxUnpackedBytes = 200LL * 1024 * 1024;
// read states the limits in its message as kMaxUnpackedBytes / 1 MB and kMaxCells / 10000, that is
// 200 MB and 400 万 cells, so both texts follow these constants.
constexpr qint64 kMaxCells = 4'000'000;

// Thrown (not a std::exception, so that no reader's "damaged file" handler takes it) when
// a file goes beyond the limits; ImportWorkbook::read turns it into its message.
struct WorkbookTooLarge
{
};

// Per thread, so imports on different threads spend separate budgets; read sets it back to
// kMaxCells before each file.
thread_local qint64 t_cellsLeft = kMaxCells;

void spendCells(qint64 n)
{
    t_cellsLeft -= n;
    if (t_cellsLeft < 0)
        throw WorkbookTooLarge{};
}

void put(Grid& grid, qint64 row, qint64 col, const QVariant& v)
{
    // Negative positions and positions beyond the sheet size are dropped, neither written nor
    // charged.
    if (row < 0 || col < 0 || row > 1048576 || col > 16384)
        return;
    if (grid.size() <= row) {
        // Only newly reached positions are charged, filled or not: a value at row 9, column 2 of
        // an empty grid spends 10 for the rows and 3 for that row's columns, before either is
        // grown.
        spendCells(row + 1 - grid.size());
        grid.resize(row + 1);
    }
    QVariantList& r = grid[row];
    if (r.size() <= col) {
        spendCells(col + 1 - r.size());
        r.resize(col + 1);
    }
    r[col] = v;
}

// The sum of the unpacked sizes of a ZIP file's parts, from its central directory (the sizes
// the unpacking allocates); false when there is no readable directory.
bool zipUnpackedSize(const QByteArray& zip, qint64* total)
{
    // Little-endian readers of ZIP header fields; they do no bounds checks, so every offset plus
    // the field width must lie inside zip before they are called.
    auto u16 = [&](qsizetype at) { return quint32(quint8(zip[at])) | quint32(quint8(zip[at + 1])) << 8; };
    auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    const qsizetype n = zip.size();
    qsizetype end = -1;
    // The end record is at least 22 bytes and follows a comment of at most 65535 bytes, so only
    // that tail is searched, backwards, for its signature; a file shorter than 22 bytes has no
    // record.
    for (qsizetype at = n - 22; at >= 0 && at >= n - 22 - 65535; --at)
        if (u32(at) == 0x06054b50u) {
            end = at;
            break;
        }
    if (end < 0)
        return false;
    // From the end record: the number of directory entries at offset 10 and the directory's start
    // at offset 16.
    const quint32 entries = u16(end + 10);
    qsizetype at = qsizetype(u32(end + 16));
    *total = 0;
    for (quint32 i = 0; i < entries; ++i) {
        // Each entry must lie inside the file and begin with the directory entry signature;
        // otherwise the directory counts as unreadable and read goes on without this size check.
        if (at < 0 || at + 46 > n || u32(at) != 0x02014b50u)
            return false;
        const quint32 unpacked = u32(at + 24);
        // 0xFFFFFFFF: the real size is in a ZIP64 field, and is 4 GB or more.
        *total += unpacked == 0xFFFFFFFFu ? kMaxUnpackedBytes + 1 : qint64(unpacked);
        // An entry is 46 fixed bytes followed by its name, extra field and comment, whose lengths
        // sit at offsets 28, 30 and 32.
        at += 46 + qsizetype(u16(at + 28)) + qsizetype(u16(at + 30)) + qsizetype(u16(at + 32));
    }
    return true;
}

// How often a tag ("<c", "<si") opens in an XML part, without parsing it.
qint64 countTags(const QByteArray& xml, const char* tag)
{
    const QByteArray t(tag);
    qint64 count = 0;
    for (qsizetype at = xml.indexOf(t); at >= 0; at = xml.indexOf(t, at + t.size())) {
        const qsizetype next = at + t.size();
        // Only a following space, '>' or '/' counts, so "<col" is not taken for "<c".
        if (next < xml.size() && (xml[next] == ' ' || xml[next] == '>' || xml[next] == '/'))
            ++count;
    }
    return count;
}

bool isEmptyCell(const QVariant& v)
{
    // Empty means no value, a null value or text of only whitespace; 0 and false are values.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

namespace ss = orcus::spreadsheet;

QString fromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Collects the shared-string table liborcus hands over; the index that append and commit_segments
// return is what Sheet::set_string looks up. Formatting runs are ignored and the pieces of a rich
// string are joined into one text.
class SharedStrings : public ss::iface::import_shared_strings
{
public:
    std::vector<QString> strings;
    size_t append(std::string_view s) override
    {
        strings.push_back(fromUtf8(s));
        return strings.size() - 1;
    }
    size_t add(std::string_view s) override { return append(s); }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void append_segment(std::string_view s) override { m_segments += fromUtf8(s); }
    size_t commit_segments() override
    {
        strings.push_back(m_segments);
        m_segments.clear();
        return strings.size() - 1;
    }

private:
    QString m_segments;
};

class Sheet;

// A formula cell keeps only the result stored with it.
class StoredResult : public ss::iface::import_formula
{
public:
    explicit StoredResult(Sheet& sheet) : m_sheet(sheet) {}
    // Each formula cell starts with no value; if none is stored, commit writes an empty QVariant,
    // which fromGrid treats as an empty cell.
    void set_position(ss::row_t row, ss::col_t col) override
    {
        m_row = row;
        m_col = col;
        m_value = QVariant();
    }
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override { m_value = fromUtf8(value); }
    void set_result_value(double value) override { m_value = value; }
    void set_result_bool(bool value) override { m_value = value; }
    void set_result_empty() override { m_value = QVariant(); }
    void commit() override;

private:
    Sheet& m_sheet;
    ss::row_t m_row = 0;
    ss::col_t m_col = 0;
    QVariant m_value;
};

// One sheet's grid as liborcus fills it; strings arrive by their index into the shared table.
class Sheet : public ss::iface::import_sheet
{
public:
    Sheet(const QString& sheetName, const SharedStrings& strings) : name(sheetName), m_strings(strings), m_formula(*this) {}
    QString name;
    Grid grid;

    ss::iface::import_formula* get_formula() override { return &m_formula; }
    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override { put(grid, row, col, fromUtf8(s)); }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t index) override
    {
        // An index beyond the table is dropped, not read out of range.
        if (index < m_strings.strings.size())
            put(grid, row, col, m_strings.strings[index]);
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override { put(grid, row, col, value); }
    void set_bool(ss::row_t row, ss::col_t col, bool value) override { put(grid, row, col, value); }
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute,
                       double second) override
    {
        // A date-time at exactly midnight is kept as a QDate; otherwise seconds are cut to whole
        // ones, so 12:30:45.9 becomes 12:30:45.
        const QDate d(year, month, day);
        if (hour == 0 && minute == 0 && second == 0)
            put(grid, row, col, d);
        else
            put(grid, row, col, QDateTime(d, QTime(hour, minute, int(second))));
    }
    void set_format(ss::row_t, ss::col_t, size_t) override {}
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
    // Copies the value at (row, col) into the next size rows of that column, each through put and
    // its budget; nothing happens when that source cell was never written.
    void fill_down_cells(ss::row_t row, ss::col_t col, ss::row_t size) override
    {
        if (row >= grid.size() || col >= grid[row].size())
            return;
        const QVariant v = grid[row][col];
        for (ss::row_t r = 1; r <= size; ++r)
            put(grid, row + r, col, v);
    }
    ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

private:
    const SharedStrings& m_strings;
    StoredResult m_formula;
};

void StoredResult::commit() { put(m_sheet.grid, m_row, m_col, m_value); }

// Cell addresses in A1 notation ("B7", "$B$7", ".B7" and "表1.B7" in OpenDocument).
class AddressResolver : public ss::iface::import_reference_resolver
{
public:
    ss::src_address_t resolve_address(std::string_view address) override
    {
        // The sheet prefix is cut at the last '.' or '!': "表1.B7" and "Sheet1!B7" both become
        // "B7".
        std::string_view a = address;
        if (const size_t cut = a.find_last_of(".!"); cut != std::string_view::npos)
            a = a.substr(cut + 1);
        ss::src_address_t r{0, 0, 0};
        size_t i = 0;
        long col = 0, row = 0;
        if (i < a.size() && a[i] == '$')
            ++i;
        const size_t colStart = i;
        // Letters build the column in base 26 from 1: "AB" is 1·26+2 = 28, stored as index 27.
        for (; i < a.size() && std::isalpha(static_cast<unsigned char>(a[i])); ++i)
            col = col * 26 + (std::toupper(static_cast<unsigned char>(a[i])) - 'A' + 1);
        if (i < a.size() && a[i] == '$')
            ++i;
        const size_t rowStart = i;
        for (; i < a.size() && std::isdigit(static_cast<unsigned char>(a[i])); ++i)
            row = row * 10 + (a[i] - '0');
        // An address without row digits, with text left over, a row of 0 or a position beyond the
        // sheet size throws liborcus's invalid_arg_error, which readWithOrcus turns into the
        // damaged-file message.
        if (i == colStart || rowStart == i || i != a.size() || col > 16384 || row < 1 || row > 1048576)
            throw orcus::invalid_arg_error("invalid cell address: " + std::string(address));
        r.column = ss::col_t(col - 1);
        r.row = ss::row_t(row - 1);
        return r;
    }
    ss::src_range_t resolve_range(std::string_view range) override
    {
        // A range without ':' is a single cell, both ends the same address.
        const size_t colon = range.find(':');
        if (colon == std::string_view::npos) {
            const ss::src_address_t a = resolve_address(range);
            return {a, a};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

// Hands liborcus the shared strings, the address resolver and new sheets; sheets keep their
// appending order, which becomes the workbook's sheet order.
class Factory : public ss::iface::import_factory
{
public:
    std::vector<std::unique_ptr<Sheet>> sheets;
    ss::iface::import_shared_strings* get_shared_strings() override { return &m_strings; }
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override
    {
        return &m_resolver;
    }
    ss::iface::import_sheet* append_sheet(ss::sheet_t, std::string_view name) override
    {
        sheets.push_back(std::make_unique<Sheet>(fromUtf8(name), m_strings));
        return sheets.back().get();
    }
    ss::iface::import_sheet* get_sheet(std::string_view name) override
    {
        const QString n = fromUtf8(name);
        for (auto& s : sheets)
            if (s->name == n)
                return s.get();
        return nullptr;
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override
    {
        return index >= 0 && size_t(index) < sheets.size() ? sheets[index].get() : nullptr;
    }
    void finalize() override {}

private:
    SharedStrings m_strings;
    AddressResolver m_resolver;
};

template <class Filter>
bool readWithOrcus(const QByteArray& bytes, QList<ImportSheet>* out, QString* error)
{
    Factory factory;
    // Any std::exception while reading becomes the damaged-file message; WorkbookTooLarge is not
    // one and passes through to read.
    try {
        Filter filter(&factory);
        filter.read_stream(std::string_view(bytes.constData(), size_t(bytes.size())));
    } catch (const std::exception& e) {
        *error = QStringLiteral("文件已损坏，不能读取（%1）。").arg(QString::fromUtf8(e.what()));
        return false;
    }
    for (auto& s : factory.sheets)
        out->append(ImportWorkbook::fromGrid(s->name, std::move(s->grid)));
    return true;
}

// .xlsx is read here from its XML parts (unzipped by liborcus): this release of liborcus
// drops inline-string cells, which many programs (our own export included) write.
class XlsxReader
{
public:
    // The archive is loaded at construction, and m_zip is built over m_stream, which is declared
    // before it; an exception from loading reaches readXlsx, which reports it.
    explicit XlsxReader(const QByteArray& bytes)
        : m_stream(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), m_zip(&m_stream)
    {
        m_zip.load();
    }

    bool read(QList<ImportSheet>* out, QString* error)
    {
        const QString workbook = target(QStringLiteral("_rels/.rels"), QString(), QStringLiteral("/officeDocument"));
        if (workbook.isEmpty()) {
            *error = QStringLiteral("文件不是EXCEL工作簿（缺少 workbook 部分）。");
            return false;
        }
        // For "xl/workbook.xml" the folder is "xl/" and the relationships part
        // "xl/_rels/workbook.xml.rels".
        const QString folder = workbook.left(workbook.lastIndexOf(QLatin1Char('/')) + 1);
        const QString rels = folder + QStringLiteral("_rels/") + workbook.mid(folder.size()) + QStringLiteral(".rels");
        const QMap<QString, QString> byId = relationships(rels, folder);
        const QString strings = target(rels, folder, QStringLiteral("/sharedStrings"));
        if (!strings.isEmpty()) {
            const QByteArray xml = part(strings);
            // Every shared string is there for a cell; a table of more strings than the
            // sheets have cells is not a workbook's but a trap's.
            qint64 cells = 0;
            // Counts cells by "<c" openings in every worksheet part; the margin of 1000 lets a
            // table hold some strings that no cell uses.
            for (const QString& sheetPart : byId)
                if (sheetPart.contains(QLatin1String("worksheets/")))
                    cells += countTags(part(sheetPart), "<c");
            if (countTags(xml, "<si") > cells + 1000)
                throw WorkbookTooLarge{};
            readSharedStrings(xml);
        }
        // Sheets are read in the order of the workbook's <sheet> elements, each found through its
        // relationship id; the attribute is matched by its local name, whatever prefix it carries.
        QXmlStreamReader x(part(workbook));
        while (!x.atEnd()) {
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("sheet")) {
                QString id;
                for (const auto& a : x.attributes())
                    if (a.name() == QLatin1String("id"))
                        id = a.value().toString();
                const QString name = x.attributes().value(QStringLiteral("name")).toString();
                out->append(ImportWorkbook::fromGrid(name, readSheet(part(byId.value(id)))));
            }
        }
        if (x.hasError()) {
            *error = QStringLiteral("文件已损坏（%1）。").arg(x.errorString());
            return false;
        }
        return true;
    }

private:
    QByteArray part(const QString& name) const
    {
        std::vector<unsigned char> buf;
        const QByteArray n = name.toUtf8();
        if (name.isEmpty() || !m_zip.read_file_entry(std::string_view(n.constData(), size_t(n.size())), buf))
            return {};
        // The library hands back the part with a terminating NUL.
        while (!buf.empty() && buf.back() == 0)
            buf.pop_back();
        return QByteArray(reinterpret_cast<const char*>(buf.data()), qsizetype(buf.size()));
    }

    static QString resolve(const QString& folder, const QString& t)
    {
        // A target starting with '/' is taken from the package root, any other relative to the
        // folder of the part that names it.
        return t.startsWith(QLatin1Char('/')) ? t.mid(1) : folder + t;
    }

    QMap<QString, QString> relationships(const QString& rels, const QString& folder) const
    {
        QMap<QString, QString> m;
        QXmlStreamReader x(part(rels));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("Relationship"))
                m.insert(x.attributes().value(QStringLiteral("Id")).toString(),
                         resolve(folder, x.attributes().value(QStringLiteral("Target")).toString()));
        return m;
    }

    // The first relationship whose Type ends with typeEnd, resolved; the type is matched by its
    // ending so that the URI before "/officeDocument" need not be spelled out.
    QString target(const QString& rels, const QString& folder, const QString& typeEnd) const
    {
        QXmlStreamReader x(part(rels));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("Relationship")
                && x.attributes().value(QStringLiteral("Type")).endsWith(typeEnd))
                return resolve(folder, x.attributes().value(QStringLiteral("Target")).toString());
        return {};
    }

    // The text of an <si> or <is> element: its <t> pieces, without phonetic runs (<rPh>).
    static QString richText(QXmlStreamReader& x)
    {
        QString text;
        const QString end = x.name().toString();
        // Counts open <rPh> elements so that <t> pieces inside them are skipped, keeping only the
        // base text.
        int phonetic = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.isEndElement() && x.name() == QLatin1String("rPh"))
                --phonetic;
            else if (x.isStartElement() && x.name() == QLatin1String("t") && phonetic == 0)
                text += x.readElementText();
            else if (x.isEndElement() && x.name() == end)
                break;
        }
        return text;
    }

    void readSharedStrings(const QByteArray& xml)
    {
        QXmlStreamReader x(xml);
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("si"))
                m_strings.append(richText(x));
    }

    static int columnOfReference(QStringView r)
    {
        int col = 0, i = 0;
        for (; i < r.size() && r[i].isLetter(); ++i)
            col = col * 26 + (r[i].toUpper().unicode() - 'A' + 1);
        // Letters of a reference such as "C12" give the zero-based column 2; a reference without
        // letters gives -1, and the caller then counts on from the previous cell.
        return i == 0 ? -1 : col - 1;
    }

    Grid readSheet(const QByteArray& xml) const
    {
        Grid grid;
        QXmlStreamReader x(xml);
        // Track the position for rows and cells without an r attribute, each taken as one past the
        // previous; a new row restarts the column.
        qint64 row = -1;
        int col = -1;
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == QLatin1String("row")) {
                bool ok = false;
                const qint64 r = x.attributes().value(QStringLiteral("r")).toLongLong(&ok);
                row = ok ? r - 1 : row + 1;
                col = -1;
            } else if (x.name() == QLatin1String("c")) {
                const QStringView ref = x.attributes().value(QStringLiteral("r"));
                const int c = columnOfReference(ref);
                col = c >= 0 ? c : col + 1;
                const QString type = x.attributes().value(QStringLiteral("t")).toString();
                QVariant value;
                while (!x.atEnd()) {
                    x.readNext();
                    if (x.isEndElement() && x.name() == QLatin1String("c"))
                        break;
                    if (!x.isStartElement())
                        continue;
                    if (x.name() == QLatin1String("is")) {
                        value = richText(x);
                    } else if (x.name() == QLatin1String("v")) {
                        // For a formula this is the result stored with it.
                        const QString v = x.readElementText();
                        // The t attribute chooses the reading: s an index into the shared strings,
                        // str formula text, b a boolean true only for "1", d an ISO date, e an
                        // error left empty, anything else a number.
                        if (type == QLatin1String("s")) {
                            bool ok = false;
                            const int i = v.toInt(&ok);
                            if (ok && i >= 0 && i < m_strings.size())
                                value = m_strings[i];
                        } else if (type == QLatin1String("str")) {
                            value = v;
                        } else if (type == QLatin1String("b")) {
                            value = v == QLatin1String("1");
                        } else if (type == QLatin1String("d")) {
                            const QDateTime t = QDateTime::fromString(v, Qt::ISODate);
                            // A stored date at midnight becomes a QDate, as set_date_time does for
                            // .ods.
                            value = t.time() == QTime(0, 0) ? QVariant(t.date()) : QVariant(t);
                        } else if (type != QLatin1String("e")) {
                            bool ok = false;
                            const double d = v.toDouble(&ok);
                            if (ok)
                                value = d;
                        }
                    } else if (x.name() == QLatin1String("f")) {
                        x.skipCurrentElement();
                    }
                }
                // Cells before any <row> and cells left without a value are not written, so they
                // spend no budget.
                if (row >= 0 && value.isValid())
                    put(grid, row, col, value);
            }
        }
        // A parse error becomes a std::runtime_error, which readXlsx reports as a damaged file.
        if (x.hasError())
            throw std::runtime_error(x.errorString().toStdString());
        return grid;
    }

    orcus::zip_archive_stream_blob m_stream;
    orcus::zip_archive m_zip;
    QStringList m_strings;
};

// Any std::exception from opening or reading the package becomes the damaged-file message;
// WorkbookTooLarge is not one and reaches read.
bool readXlsx(const QByteArray& bytes, QList<ImportSheet>* out, QString* error)
{
    try {
        XlsxReader reader(bytes);
        return reader.read(out, error);
    } catch (const std::exception& e) {
        *error = QStringLiteral("文件已损坏，不能读取（%1）。").arg(QString::fromUtf8(e.what()));
        return false;
    }
}

struct FreeXlHandle
{
    const void* h = nullptr;
    ~FreeXlHandle()
    {
        if (h)
            freexl_close(h);
    }
};

bool readWithFreeXl(const QString& fileName, QList<ImportSheet>* out, QString* error)
{
    FreeXlHandle x;
    const QByteArray path = QFile::encodeName(fileName);
    // FreeXL opens the file itself, by its name encoded for the file system; read has closed its
    // own QFile by then.
    const int rc = freexl_open(path.constData(), &x.h);
    if (rc != FREEXL_OK) {
        // An encrypted .xlsx is a compound file without a workbook stream.
        *error = rc == FREEXL_BIFF_WORKBOOK_NOT_FOUND
                     ? QStringLiteral("文件已加密或不是EXCEL工作簿，请在电子表格程序中取消密码或另存为 .xlsx 后再导入。")
                     : QStringLiteral("文件已损坏或不是EXCEL文件（错误代码 %1）。").arg(rc);
        return false;
    }
    unsigned int info = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        *error = QStringLiteral("文件已加密，请在电子表格程序中取消密码后再导入。");
        return false;
    }
    unsigned int count = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        *error = QStringLiteral("文件已损坏，不能读取工作表。");
        return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short cols = 0;
        // A sheet whose name, selection or size cannot be read fails the whole file, naming it by
        // its 1-based position.
        if (freexl_get_worksheet_name(x.h, (unsigned short)i, &name) != FREEXL_OK
            || freexl_select_active_worksheet(x.h, (unsigned short)i) != FREEXL_OK
            || freexl_worksheet_dimensions(x.h, &rows, &cols) != FREEXL_OK) {
            *error = QStringLiteral("文件已损坏，不能读取第 %1 个工作表。").arg(i + 1);
            return false;
        }
        Grid grid;
        // Every cell of the reported dimensions is asked for, but only cells with a value reach
        // put; blank and unknown types fall to the default branch and spend no budget.
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(x.h, r, c, &cell) != FREEXL_OK) {
                    *error = QStringLiteral("文件已损坏，第 %1 行第 %2 列不能读取。").arg(r + 1).arg(c + 1);
                    return false;
                }
                switch (cell.type) {
                // Integers are stored as doubles so importCellText prints them as digits, as it
                // does for .xlsx numbers.
                case FREEXL_CELL_INT: put(grid, r, c, double(cell.value.int_value)); break;
                case FREEXL_CELL_DOUBLE: put(grid, r, c, cell.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_TIME: put(grid, r, c, QString::fromUtf8(cell.value.text_value)); break;
                case FREEXL_CELL_DATE:
                    // Dates arrive as ISO text; one that does not parse gives an invalid QDate.
                    put(grid, r, c, QDate::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate));
                    break;
                case FREEXL_CELL_DATETIME:
                    put(grid, r, c, QDateTime::fromString(QString::fromLatin1(cell.value.text_value),
                                                          QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                    break;
                default: break;
                }
            }
        }
        // A sheet without a name is called Sheet1, Sheet2 … after its position.
        out->append(ImportWorkbook::fromGrid(name ? QString::fromUtf8(name) : QStringLiteral("Sheet%1").arg(i + 1),
                                             std::move(grid)));
    }
    return true;
}

}

// Turns a cell into text: dates as yyyy-MM-dd, date-times with seconds, booleans as TRUE or FALSE
// and other types through QVariant's conversion; an invalid or null cell gives an empty text.
QString importCellText(const QVariant& cell)
{
    if (!cell.isValid() || cell.isNull())
        return {};
    switch (cell.typeId()) {
    case QMetaType::Double: {
        const double d = cell.toDouble();
        // Whole numbers as their digits (codes, telephone numbers); others as typed.
        if (d == double(qint64(d)) && qAbs(d) < 1e15)
            return QString::number(qint64(d));
        // 13800000001.0 gives "13800000001", 0.95 gives "0.95" through 15 significant digits, and
        // a whole number of 1e15 or more keeps the g format.
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool: return cell.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDate: return cell.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return cell.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default: return cell.toString();
    }
}

// Trailing empty rows are dropped first; the first remaining row gives the titles and its last
// non-empty cell sets the width, so cells to the right of the last title are cut from every row.
ImportSheet ImportWorkbook::fromGrid(const QString& name, QList<QVariantList> grid)
{
    ImportSheet s;
    s.name = name;
    while (!grid.isEmpty() && std::all_of(grid.last().begin(), grid.last().end(), isEmptyCell))
        grid.removeLast();
    if (grid.isEmpty()) {
        s.problem = QStringLiteral("工作表“%1”是空的，没有可导入的数据。").arg(name);
        return s;
    }
    const QVariantList& head = grid.first();
    int width = int(head.size());
    while (width > 0 && isEmptyCell(head[width - 1]))
        --width;
    if (width == 0) {
        s.problem = QStringLiteral("工作表“%1”的第一行没有列名：第一行应为各列的标题。").arg(name);
        return s;
    }
    for (int c = 0; c < width; ++c) {
        const QString title = importCellText(head[c]).trimmed();
        // An empty or repeated title becomes F and its 1-based position: titles 编码, empty, 编码
        // become 编码, F2, F3.
        s.columns.append(title.isEmpty() || s.columns.contains(title) ? QStringLiteral("F%1").arg(c + 1) : title);
    }
    s.rows.reserve(grid.size() - 1);
    for (qsizetype r = 1; r < grid.size(); ++r) {
        QVariantList row = std::move(grid[r]);
        // Each data row is padded or cut to the width, so every row has one value per column;
        // empty rows between data rows are kept.
        row.resize(width);
        s.rows.append(std::move(row));
    }
    return s;
}

// Classifies the file by its first eight bytes, not its extension, and hands it to the matching
// reader.
std::optional<ImportWorkbook> ImportWorkbook::read(const QString& fileName, QString* error)
{
    QString why;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("不能打开文件：%1").arg(f.errorString());
        return std::nullopt;
    }
    const QByteArray head = f.peek(8);
    ImportWorkbook book;
    bool ok = false;
    const QString tooLarge = QStringLiteral("文件太大，不能导入：工作簿的内容超过 %1 MB 或 %2 万个单元格，或其中的文字多于单元格所能容纳的。"
                                            "请把数据分成几个较小的工作簿后再导入。")
                                 .arg(kMaxUnpackedBytes / (1024LL * 1024))
                                 .arg(kMaxCells / 10000);
    auto refuse = [&](const QString& text) -> std::optional<ImportWorkbook> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    // A file bigger than what it may unpack to is refused before it is read at all.
    if (f.size() > kMaxUnpackedBytes)
        return refuse(tooLarge);
    // Reset before each file so one reading's spending does not carry into the next.
    t_cellsLeft = kMaxCells;
    try {
        if (head.startsWith("PK\x03\x04")) {
            const QByteArray bytes = f.readAll();
            qint64 unpacked = 0;
            // When the directory is unreadable, no check is done here and only the cell budget
            // limits the reading.
            if (zipUnpackedSize(bytes, &unpacked) && unpacked > kMaxUnpackedBytes)
                return refuse(tooLarge);
            const auto* blob = reinterpret_cast<const unsigned char*>(bytes.constData());
            // detect tells an .xlsx package from an .ods package by their contents; a ZIP that is
            // neither gets the not-a-spreadsheet text.
            if (orcus::orcus_xlsx::detect(blob, size_t(bytes.size())))
                ok = readXlsx(bytes, &book.m_sheets, &why);
            else if (orcus::orcus_ods::detect(blob, size_t(bytes.size())))
                ok = readWithOrcus<orcus::orcus_ods>(bytes, &book.m_sheets, &why);
            else
                why = QStringLiteral("文件不是EXCEL（.xlsx）或OpenDocument（.ods）电子表格，或已损坏。");
        } else if (head == QByteArray::fromHex("D0CF11E0A1B11AE1")) {
            // An OLE compound file: a legacy workbook, or an encrypted .xlsx (which is stored so).
            f.close();
            // The QFile was closed just above because FreeXL opens the file again by name.
            ok = readWithFreeXl(fileName, &book.m_sheets, &why);
        } else {
            why = QStringLiteral("文件不是电子表格文件（.xls、.xlsx 或 .ods）。");
        }
    } catch (const WorkbookTooLarge&) {
        return refuse(tooLarge);
    }
    // A reader that succeeds with no sheets still fails the file.
    if (ok && book.m_sheets.isEmpty()) {
        ok = false;
        why = QStringLiteral("文件中没有工作表。");
    }
    if (!ok) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    return book;
}

QStringList ImportWorkbook::sheetNames() const
{
    QStringList names;
    for (const auto& s : m_sheets)
        names.append(s.name);
    return names;
}

// The first sheet with that exact, case-sensitive name; the pointer points into the workbook and
// stays valid while the workbook exists unchanged.
const ImportSheet* ImportWorkbook::sheet(const QString& name) const
{
    for (const auto& s : m_sheets)
        if (s.name == name)
            return &s;
    return nullptr;
}

}
