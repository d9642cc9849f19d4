#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

namespace tovra::files {

// An INI settings file of the host folder, opened, read or written, and closed at once.
// Sections and keys are found without regard to case (the first of duplicates wins);
// values are Big5. Writing a key changes only that key's line (or adds one): every other
// line, comment and line ending stays byte for byte as it was. QSettings is not used
// because it cannot read Big5 and rewrites the whole file.
class IniFile {
public:
    IniFile() = default;

    // Reads the file. A missing file reads as empty (every key gives its default); a file
    // that exists but cannot be read throws FileError.
    void load(const QString& path);
    // Takes the content directly; name is used in error texts and by save().
    void loadFromBytes(const QByteArray& bytes, const QString& path = QString());

    QString path() const { return m_path; }

    bool contains(const QString& section, const QString& key) const;
    // The key's value with surrounding blanks (and a pair of enclosing quotes) removed; the
    // default when the section or key is missing. Invalid Big5 in the value throws
    // EncodingError naming the file and line.
    QString value(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    // Whole number as strToIntDef reads it; the default when missing or not a number.
    int intValue(const QString& section, const QString& key, int defaultValue) const;
    // 1/0 (any other whole number: non-zero is true) or true/false in any case; else the default.
    bool boolValue(const QString& section, const QString& key, bool defaultValue) const;

    // Sets a key, adding the section or key when missing. A value Big5 cannot hold, or a
    // value with a line break, throws EncodingError and leaves the file unchanged. So does a
    // key or section that would not read back as itself: a key with a line break or another
    // control character but the tab, with '=', beginning with '[' or ';', or empty; a section
    // name with a line break or another control character, with ']', or empty. The message
    // names the file and the key or section.
    void setValue(const QString& section, const QString& key, const QString& value);
    void setInt(const QString& section, const QString& key, int value);
    void setBool(const QString& section, const QString& key, bool value);  // written 1 or 0

    QByteArray toBytes() const;
    // Writes to path() (replacing the file in one step); failure throws FileError.
    void save() const;
    void saveAs(const QString& path);

    // One-call forms for the usual open-read-close and open-write-close.
    static QString readString(const QString& path, const QString& section, const QString& key,
                              const QString& defaultValue = QString());
    static int readInteger(const QString& path, const QString& section, const QString& key, int defaultValue);
    static bool readBool(const QString& path, const QString& section, const QString& key, bool defaultValue);
    static void writeString(const QString& path, const QString& section, const QString& key, const QString& value);
    static void writeInteger(const QString& path, const QString& section, const QString& key, int value);
    static void writeBool(const QString& path, const QString& section, const QString& key, bool value);

private:
    struct Line {
        QByteArray text;  // without the line ending
        QByteArray eol;  // "\r\n", "\n" or empty for a last line without one
    };
    enum class Kind { Other, Section, Key };
    struct Parsed {
        Kind kind = Kind::Other;
        QString name;  // case-folded section or key name
        qsizetype valueStart = 0;  // key lines: offset of the value in text
    };

    void parse();
    int findSection(const QString& section) const;  // line index of the header, or -1
    int findKey(const QString& section, const QString& key) const;
    QByteArray dominantEol() const;

    QString m_path;
    QList<Line> m_lines;
    QList<Parsed> m_parsed;
};

}  // namespace tovra::files
