#include "base/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>

namespace nv {

IniFile::IniFile(const QString& path) : m_path(path) {}

bool IniFile::load()
{
    m_preamble.clear();
    m_sections.clear();
    m_error.clear();
    m_damagedLine = 0;
    m_damagedText.clear();
    QFile f(m_path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        m_error = f.errorString();
        return false;
    }
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'));

    // Sections and keys are looked up through hashes while reading, so a file of any size
    // loads in one linear pass.
    QHash<QString, int> sectionAt;                 // lower-case name -> index in m_sections
    QList<QSet<QString>> keysOf;                   // per section: lower-case keys seen
    int current = -1;
    auto damaged = [this](int lineNo, const QString& raw) {
        if (m_damagedLine == 0) {
            m_damagedLine = lineNo;
            m_damagedText = raw.left(80);
        }
    };
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        if (i == lines.size() - 1 && raw.isEmpty())
            break;
        const QString t = raw.trimmed();
        if (raw.contains(QChar(0)))
            damaged(i + 1, raw);
        if (t.startsWith(QLatin1Char('['))) {
            if (!t.endsWith(QLatin1Char(']')) || t.size() < 3) {
                damaged(i + 1, raw);   // kept below as a junk line of the current section
            } else {
                const QString name = t.mid(1, t.size() - 2).trimmed();
                const QString lower = name.toLower();
                const auto it = sectionAt.constFind(lower);
                if (it != sectionAt.constEnd()) {
                    current = it.value();   // a repeated section continues the first one
                } else {
                    current = int(m_sections.size());
                    sectionAt.insert(lower, current);
                    m_sections.append(Section{name, {}, i + 1});
                    keysOf.append(QSet<QString>());
                }
                continue;
            }
        }
        Line line;
        line.raw = raw;
        line.lineNo = i + 1;
        const bool comment = t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        if (!comment && eq > 0 && !raw.left(eq).trimmed().isEmpty()) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1).trimmed();
        } else if (!comment && !t.isEmpty() && !t.startsWith(QLatin1Char('['))) {
            damaged(i + 1, raw);
        }
        if (current >= 0) {
            // The first occurrence of a key wins, as with the Windows functions.
            if (!line.key.isEmpty() && !keysOf[current].contains(line.key.toLower()))
                keysOf[current].insert(line.key.toLower());
            else
                line.key.clear();
            m_sections[current].lines.append(line);
        } else {
            m_preamble.append(line);
        }
    }
    return true;
}

int IniFile::lineOf(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s)
        return 0;
    const int i = findKey(*s, key);
    return i < 0 ? 0 : s->lines[i].lineNo;
}

bool IniFile::save()
{
    m_error.clear();
    QString out;
    auto writeLine = [&out](const Line& l) {
        out += l.key.isEmpty() ? l.raw : l.key + QLatin1Char('=') + l.value;
        out += QLatin1Char('\n');
    };
    for (const Line& l : m_preamble)
        writeLine(l);
    for (const Section& s : m_sections) {
        out += QLatin1Char('[') + s.name + QLatin1String("]\n");
        for (const Line& l : s.lines)
            writeLine(l);
    }
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = f.errorString();
        return false;
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(out.toUtf8()) < 0 || !f.commit()) {
        m_error = f.errorString();
        return false;
    }
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    for (Section& s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    return const_cast<IniFile*>(this)->findSection(name);
}

int IniFile::findKey(const Section& s, const QString& key)
{
    for (int i = 0; i < s.lines.size(); ++i)
        if (!s.lines[i].key.isEmpty() && s.lines[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IniFile::sectionLine(const QString& section) const
{
    const Section* s = findSection(section);
    return s ? s->lineNo : 0;
}

QList<QPair<QString, int>> IniFile::placesOf(const QString& key) const
{
    QList<QPair<QString, int>> r;
    auto scan = [&](const QString& section, const QList<Line>& lines) {
        for (const Line& l : lines) {
            // Keys before the first section are not parsed as keys; look at the raw text.
            const qsizetype eq = l.raw.indexOf(QLatin1Char('='));
            if (l.lineNo > 0 && eq > 0 && l.raw.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
                r.append({section, l.lineNo});
        }
    };
    scan(QString(), m_preamble);
    for (const Section& s : m_sections)
        scan(s.name, s.lines);
    std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return r;
}

bool IniFile::hasSection(const QString& section) const { return findSection(section) != nullptr; }

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    return s && findKey(*s, key) >= 0;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Section* s = findSection(section);
    if (!s)
        return defaultValue;
    const int i = findKey(*s, key);
    return i < 0 ? defaultValue : s->lines[i].value;
}

int IniFile::intValue(const QString& section, const QString& key, int defaultValue) const
{
    if (!hasKey(section, key))
        return defaultValue;
    bool ok = false;
    const int v = value(section, key).toInt(&ok);
    return ok ? v : defaultValue;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    Section* s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    const int i = findKey(*s, key);
    if (i >= 0) {
        s->lines[i].value = value;
        return;
    }
    // Append after the last key line so that trailing blank lines stay at the end.
    qsizetype at = s->lines.size();
    while (at > 0 && s->lines[at - 1].key.isEmpty() && s->lines[at - 1].raw.trimmed().isEmpty())
        --at;
    s->lines.insert(at, Line{QString(), key, value});
}

void IniFile::setInt(const QString& section, const QString& key, int value)
{
    setValue(section, key, QString::number(value));
}

void IniFile::removeKey(const QString& section, const QString& key)
{
    Section* s = findSection(section);
    if (!s)
        return;
    const int i = findKey(*s, key);
    if (i >= 0)
        s->lines.removeAt(i);
}

QStringList IniFile::sections() const
{
    QStringList r;
    for (const Section& s : m_sections)
        r << s.name;
    return r;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList r;
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty())
                r << l.key;
    return r;
}

}
