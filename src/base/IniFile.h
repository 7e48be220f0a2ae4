#pragma once

#include <QString>
#include <QStringList>
#include <QList>
#include <QPair>

namespace nv {

// A small INI reader and writer with the rules of the Windows initialisation files the
// configuration was designed for: section and key names compare without regard to case,
// the order of sections and keys is kept, unknown lines survive a rewrite, and a value is
// the text after the first "=" with surrounding blanks removed. Files are UTF-8 and are
// written with mode 0600, since they may hold connection settings.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString& path);

    // Reads the file in one pass; a missing file gives an empty document (not an error).
    // Returns false only when the file exists but cannot be read. A line that is neither
    // blank, a comment (";" or "#"), a "[section]" nor "key=value" does not stop the
    // reading; the first such line is kept as damagedLine() for callers that must not go
    // on with a damaged file.
    bool load();
    // Writes the whole document atomically. On failure errorString() tells why.
    bool save();

    const QString& path() const { return m_path; }
    QString errorString() const { return m_error; }
    int damagedLine() const { return m_damagedLine; }           // 1-based; 0 when none
    QString damagedText() const { return m_damagedText; }
    // The line number of a key as read (1-based); 0 when absent or added since.
    int lineOf(const QString& section, const QString& key) const;

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // An integer: a missing or non-numeric value gives the default.
    int intValue(const QString& section, const QString& key, int defaultValue) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void setInt(const QString& section, const QString& key, int value);
    void removeKey(const QString& section, const QString& key);

    // The line of a section's header as read (1-based); 0 when absent or added since.
    int sectionLine(const QString& section) const;
    // Every line where key is set, in whichever section (or before the first, section ""),
    // as section name and line, in file order.
    QList<QPair<QString, int>> placesOf(const QString& key) const;

    QStringList sections() const;
    QStringList keys(const QString& section) const;

private:
    struct Line {
        QString raw;      // text kept as read for comments and junk
        QString key;      // empty for non key lines
        QString value;
        int lineNo = 0;   // where it was read
    };
    struct Section {
        QString name;
        QList<Line> lines;
        int lineNo = 0;   // of the header as read
    };
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    static int findKey(const Section& s, const QString& key);

    QString m_path;
    QString m_error;
    int m_damagedLine = 0;
    QString m_damagedText;
    QList<Line> m_preamble;   // lines before the first section
    QList<Section> m_sections;
};

}
