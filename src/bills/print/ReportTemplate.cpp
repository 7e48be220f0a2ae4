#include "bills/print/ReportTemplate.h"

#include "base/SmallToBig.h"

#include <QRegularExpression>

namespace nv {

struct ReportTemplate::Node
{
    enum class Type { Text, Value, Section };
    Type type = Type::Text;
    QString text;            // literal text, the tag body of a value, or the section name
    bool inverted = false;   // {{^name}}
    std::vector<Node> children;
};

namespace {

using Node = ReportTemplate::Node;

const QString kDetail = QStringLiteral("从表");
const QString kMaster = QStringLiteral("主表");
constexpr int kMaxDepth = 32;

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

void addProblem(QStringList* problems, const QString& p)
{
    if (problems && !problems->contains(p))
        problems->append(p);
}

void appendText(std::vector<Node>& nodes, const QString& text)
{
    if (text.isEmpty())
        return;
    if (!nodes.empty() && nodes.back().type == Node::Type::Text) {
        nodes.back().text += text;
        return;
    }
    Node n;
    n.text = text;
    nodes.push_back(std::move(n));
}

// Parses up to the closing tag of `open` (or the end of the text for the top level).
std::vector<Node> parseBlock(const QString& t, qsizetype& pos, const QString& open, int depth, bool* closed,
                             QStringList& problems)
{
    std::vector<Node> nodes;
    *closed = false;
    while (pos < t.size()) {
        const qsizetype start = t.indexOf(QLatin1String("{{"), pos);
        if (start < 0) {
            appendText(nodes, t.mid(pos));
            pos = t.size();
            break;
        }
        appendText(nodes, t.mid(pos, start - pos));
        const qsizetype end = t.indexOf(QLatin1String("}}"), start + 2);
        if (end < 0) {
            addProblem(&problems, QStringLiteral("标记没有结束的“}}”：%1").arg(t.mid(start, 30)));
            appendText(nodes, t.mid(start));
            pos = t.size();
            break;
        }
        const QString body = t.mid(start + 2, end - start - 2).trimmed();
        pos = end + 2;
        if (body.startsWith(QLatin1Char('!')))
            continue;
        if (body.startsWith(QLatin1Char('#')) || body.startsWith(QLatin1Char('^'))) {
            const QString name = body.mid(1).trimmed();
            if (depth >= kMaxDepth) {
                addProblem(&problems, QStringLiteral("区块嵌套过深：{{%1}}").arg(body));
                continue;
            }
            Node n;
            n.type = Node::Type::Section;
            n.text = name;
            n.inverted = body.startsWith(QLatin1Char('^'));
            bool childClosed = false;
            n.children = parseBlock(t, pos, name, depth + 1, &childClosed, problems);
            if (!childClosed)
                addProblem(&problems, QStringLiteral("区块 {{%1}} 没有结束标记 {{/%2}}").arg(body, name));
            nodes.push_back(std::move(n));
            continue;
        }
        if (body.startsWith(QLatin1Char('/'))) {
            const QString name = body.mid(1).trimmed();
            if (depth > 0 && sameName(name, open)) {
                *closed = true;
                return nodes;
            }
            addProblem(&problems, QStringLiteral("多余的结束标记 {{/%1}}").arg(name));
            continue;
        }
        Node n;
        n.type = Node::Type::Value;
        n.text = body;
        nodes.push_back(std::move(n));
    }
    return nodes;
}

PageSpec parsePage(const QString& text)
{
    PageSpec page;
    static const QRegularExpression meta(
        QStringLiteral(R"(<meta\s+name\s*=\s*["']page["']\s+content\s*=\s*["']([^"']*)["'])"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = meta.match(text);
    if (!m.hasMatch())
        return page;
    for (const QString& word : m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString w = word.toLower();
        if (w == QLatin1String("landscape"))
            page.landscape = true;
        else if (w == QLatin1String("portrait"))
            page.landscape = false;
        else if (QStringList{QStringLiteral("a3"), QStringLiteral("a4"), QStringLiteral("a5"), QStringLiteral("b5"),
                             QStringLiteral("letter")}
                     .contains(w))
            page.size = w == QLatin1String("letter") ? QStringLiteral("Letter") : w.toUpper();
    }
    return page;
}

// A value met while rendering: either a raw value with its format, or a final text.
struct Val
{
    bool known = true;
    QVariant raw;
    FormatKind format = FormatKind::Text;
    bool hasText = false;
    QString text;

    static Val unknown() { Val v; v.known = false; return v; }
    static Val ofText(const QString& t) { Val v; v.hasText = true; v.text = t; return v; }
};

struct Ctx
{
    const ReportData& d;
    const AppState& s;
    QStringList* problems;
    int row = -1;       // current detail row, -1 outside {{#从表}}
    bool blank = false; // inside {{#BlankRows}}
    int column = -1;    // current detail column inside {{#Columns}}
};

// Splits "expr|filter" at the last "|" outside quotes and parentheses.
void splitFilter(const QString& body, QString* expr, QString* filter)
{
    int depth = 0;
    bool quoted = false;
    qsizetype bar = -1;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
        else if (!quoted && depth == 0 && c == QLatin1Char('|'))
            bar = i;
    }
    *expr = (bar < 0 ? body : body.left(bar)).trimmed();
    *filter = bar < 0 ? QString() : body.mid(bar + 1).trimmed();
}

bool stripPrefix(const QString& name, const QString& prefix, QString* rest)
{
    if (name.size() > prefix.size() + 1 && name.startsWith(prefix, Qt::CaseInsensitive)
        && name.at(prefix.size()) == QLatin1Char('.')) {
        *rest = name.mid(prefix.size() + 1).trimmed();
        return true;
    }
    return false;
}

Money moneyOf(const Val& v)
{
    if (v.hasText)
        return Money::parse(v.text).value_or(Money());
    return Money::fromVariant(v.raw);
}

Val eval(const QString& expr, const Ctx& c);

Val evalCall(const QString& fn, const QString& arg, const Ctx& c)
{
    if (sameName(fn, QStringLiteral("SmallToBig"))) {
        const Val a = eval(arg, c);
        if (!a.known)
            return a;
        return Val::ofText(SmallToBig(moneyOf(a)));
    }
    if (sameName(fn, QStringLiteral("Sum"))) {
        QString col;
        if (!stripPrefix(arg, kDetail, &col))
            col = arg;
        const int i = c.d.detail.indexOf(col);
        if (i < 0)
            return Val::unknown();
        return Val::ofText(c.d.detail.sumText(i, c.s));
    }
    return Val::unknown();
}

Val columnField(const QString& field, const Ctx& c)
{
    const ReportTable& t = c.d.detail;
    if (c.column < 0 || c.column >= t.columns.size())
        return Val::unknown();
    const ReportColumn& col = t.columns[c.column];
    if (sameName(field, QStringLiteral("Title")))
        return Val::ofText(col.title);
    if (sameName(field, QStringLiteral("Name")))
        return Val::ofText(col.name);
    if (sameName(field, QStringLiteral("Align")))
        return Val::ofText(col.rightAligned ? QStringLiteral("right") : QStringLiteral("left"));
    if (sameName(field, QStringLiteral("Footer"))) {
        const QString f = t.footerText(c.column, c.s);
        const QList<int> visible = t.visibleColumns();
        if (f.isEmpty() && !visible.isEmpty() && visible.first() == c.column && t.hasFooter())
            return Val::ofText(QStringLiteral("合计"));
        return Val::ofText(f);
    }
    if (sameName(field, QStringLiteral("Value"))) {
        Val v;
        if (c.row >= 0 && !c.blank)
            v.raw = t.value(c.row, c.column);
        v.format = col.format;
        return v;
    }
    return Val::unknown();
}

Val eval(const QString& exprIn, const Ctx& c)
{
    const QString expr = exprIn.trimmed();
    if (expr.isEmpty())
        return Val::unknown();
    // Function call: Name(argument)
    const qsizetype paren = expr.indexOf(QLatin1Char('('));
    if (paren > 0 && expr.endsWith(QLatin1Char(')')))
        return evalCall(expr.left(paren).trimmed(), expr.mid(paren + 1, expr.size() - paren - 2), c);
    // Literals
    if (expr.size() >= 2 && expr.startsWith(QLatin1Char('\'')) && expr.endsWith(QLatin1Char('\'')))
        return Val::ofText(expr.mid(1, expr.size() - 2));
    if (expr.at(0).isDigit() || expr.at(0) == QLatin1Char('-')) {
        if (Money::parse(expr)) {
            Val v;
            v.raw = expr;
            return v;
        }
    }
    QString rest;
    if (stripPrefix(expr, kMaster, &rest)) {
        const int i = c.d.master.indexOf(rest);
        if (i < 0)
            return Val::unknown();
        Val v;
        v.raw = c.d.master.value(c.d.masterRow, i);
        v.format = c.d.master.columns[i].format;
        return v;
    }
    if (stripPrefix(expr, kDetail, &rest)) {
        const int i = c.d.detail.indexOf(rest);
        if (i < 0)
            return Val::unknown();
        Val v;
        if (c.row >= 0 && !c.blank)
            v.raw = c.d.detail.value(c.row, i);
        v.format = c.d.detail.columns[i].format;
        return v;
    }
    if (stripPrefix(expr, QStringLiteral("Column"), &rest))
        return columnField(rest, c);
    if (sameName(expr, QStringLiteral("Line")))
        return Val::ofText(c.row >= 0 && !c.blank ? QString::number(c.row + 1) : QString());
    if (sameName(expr, QStringLiteral("ColumnCount")))
        return Val::ofText(QString::number(qMax<qsizetype>(1, c.d.detail.visibleColumns().size())));
    if (sameName(expr, QStringLiteral("HasFooter"))) {
        Val v;
        v.raw = c.d.detail.hasFooter();
        v.format = FormatKind::Flag;
        return v;
    }
    if (const ReportVariable* var = c.d.variable(expr)) {
        Val v;
        v.raw = var->value;
        return v;
    }
    return Val::unknown();
}

QString valueText(const QString& body, const Ctx& c)
{
    QString expr, filter;
    splitFilter(body, &expr, &filter);
    const Val v = eval(expr, c);
    if (!v.known) {
        addProblem(c.problems, QStringLiteral("未知字段：%1").arg(expr));
        return unknownFieldMarker(expr);
    }
    if (!filter.isEmpty()) {
        FormatKind f;
        if (!parseFormatKind(filter, &f)) {
            addProblem(c.problems, QStringLiteral("未知格式：%1").arg(filter));
            f = FormatKind::Text;
        }
        if (v.hasText) {
            if (f == FormatKind::Text || v.text.trimmed().isEmpty())
                return v.text;
            if (const auto m = Money::parse(v.text))
                return formatReportValue(m->toDecimalText(), f, c.s);
            return formatReportValue(v.text, f, c.s);
        }
        return formatReportValue(v.raw, f, c.s);
    }
    return v.hasText ? v.text : formatReportValue(v.raw, v.format, c.s);
}

int sumRow(const ReportData& d)
{
    const ReportVariable* v = d.variable(QStringLiteral("SumRow"));
    return v ? v->value.toInt() : 10;
}

void renderNodes(const std::vector<Node>& nodes, Ctx& c, QString& out);

void renderSection(const Node& n, Ctx& c, QString& out)
{
    const QString& name = n.text;
    if (sameName(name, kDetail)) {
        const int rows = c.d.detail.rowCount();
        if (n.inverted) {
            if (rows == 0)
                renderNodes(n.children, c, out);
            return;
        }
        Ctx inner = c;
        inner.blank = false;
        for (int r = 0; r < rows; ++r) {
            inner.row = r;
            renderNodes(n.children, inner, out);
        }
        return;
    }
    if (sameName(name, QStringLiteral("Columns"))) {
        const QList<int> cols = c.d.detail.visibleColumns();
        if (n.inverted) {
            if (cols.isEmpty())
                renderNodes(n.children, c, out);
            return;
        }
        Ctx inner = c;
        for (int col : cols) {
            inner.column = col;
            renderNodes(n.children, inner, out);
        }
        return;
    }
    if (sameName(name, QStringLiteral("BlankRows"))) {
        const int blanks = qBound(0, sumRow(c.d) - c.d.detail.rowCount(), 1000);
        if (n.inverted) {
            if (blanks == 0)
                renderNodes(n.children, c, out);
            return;
        }
        Ctx inner = c;
        inner.blank = true;
        for (int i = 0; i < blanks; ++i)
            renderNodes(n.children, inner, out);
        return;
    }
    const Val v = eval(name, c);
    if (!v.known)
        addProblem(c.problems, QStringLiteral("未知字段：%1").arg(name));
    const bool truth = v.known && (v.hasText ? !v.text.trimmed().isEmpty() : isTruthy(v.raw));
    if (truth != n.inverted)
        renderNodes(n.children, c, out);
}

void renderNodes(const std::vector<Node>& nodes, Ctx& c, QString& out)
{
    for (const Node& n : nodes) {
        switch (n.type) {
        case Node::Type::Text:
            out += n.text;
            break;
        case Node::Type::Value:
            out += htmlEscape(valueText(n.text, c));
            break;
        case Node::Type::Section:
            renderSection(n, c, out);
            break;
        }
    }
}

}

ReportTemplate::ReportTemplate() = default;
ReportTemplate::~ReportTemplate() = default;
ReportTemplate::ReportTemplate(ReportTemplate&&) noexcept = default;
ReportTemplate& ReportTemplate::operator=(ReportTemplate&&) noexcept = default;

ReportTemplate ReportTemplate::parse(const QString& text)
{
    ReportTemplate t;
    qsizetype pos = 0;
    bool closed = false;
    t.m_nodes = parseBlock(text, pos, QString(), 0, &closed, t.m_problems);
    t.m_page = parsePage(text);
    return t;
}

QString ReportTemplate::render(const ReportData& data, const AppState& state, QStringList* problems) const
{
    QStringList local;
    QStringList* sink = problems ? problems : &local;
    for (const QString& p : m_problems)
        addProblem(sink, p);
    Ctx c{data, state, sink};
    QString out;
    renderNodes(m_nodes, c, out);
    return out;
}

QString htmlEscape(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        case '\r': break;
        case '\n': out += QLatin1String("<br>"); break;
        default: out += ch;
        }
    }
    return out;
}

QString unknownFieldMarker(const QString& name) { return QStringLiteral("[?%1]").arg(name); }

}
