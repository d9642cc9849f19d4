#include "platform/files/ini_file.h"

#include "platform/files/big5.h"
#include "platform/files/errors.h"
#include "platform/files/texts.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace tovra::files {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

QByteArray trimmedBytes(const QByteArray& b)
{
    qsizetype s = 0, e = b.size();
    while (s < e && isSpace(b.at(s)))
        ++s;
    while (e > s && isSpace(b.at(e - 1)))
        --e;
    return b.mid(s, e - s);
}

// Names are matched as text; bytes that are no Big5 still get a name, it just never
// matches what the module asks for.
QString foldName(const QByteArray& raw)
{
    QString name;
    try {
        name = fromBig5(trimmedBytes(raw));
    } catch (const EncodingError&) {
        name = QString::fromLatin1(trimmedBytes(raw));
    }
    return name.toLower();
}

QString fileLabel(const QString& path)
{
    return path.isEmpty() ? QStringLiteral("(ini text)") : QFileInfo(path).fileName();
}

// The end of a section name: the first ']' that is a character of its own. A Big5 character's
// second byte can be ']' (包 is A5 5D), and would otherwise cut the name in two.
qsizetype sectionClose(const QByteArray& header)
{
    for (qsizetype i = 1; i < header.size(); ++i) {
        const auto b = static_cast<unsigned char>(header.at(i));
        if (b == ']')
            return i;
        if (b >= 0x81 && b <= 0xFE)
            ++i;  // a lead byte: the next byte is its second half
    }
    return -1;
}

// A name as a message shows it: quoted, its breaks and other control characters written out,
// so that the clerk sees what was refused rather than a message broken over lines.
QString shownName(const QString& name)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : name) {
        if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

bool isLineBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }
// A tab is a blank of the format; every other control character is none of its text.
bool isControl(QChar c) { return (c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F; }

// Why the file could not hold this key so that it reads back as the same key, or empty when it
// can. Written trimmed, as it is looked up.
QString keyProblem(const QString& key)
{
    if (std::any_of(key.begin(), key.end(), isLineBreak))
        return QStringLiteral("a key may not hold a line break");
    if (std::any_of(key.begin(), key.end(), isControl))
        return QStringLiteral("a key may not hold a control character");
    const QString k = key.trimmed();
    if (k.isEmpty())
        return QStringLiteral("a key may not be empty");
    // The first '=' of a line ends its key; a line beginning with '[' is a section, with ';' a
    // comment.
    if (k.contains(QLatin1Char('=')))
        return QStringLiteral("a key may not hold '='");
    if (k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';')))
        return QStringLiteral("a key may not begin with '[' or ';'");
    return QString();
}

QString sectionProblem(const QString& section)
{
    if (std::any_of(section.begin(), section.end(), isLineBreak))
        return QStringLiteral("a section name may not hold a line break");
    if (std::any_of(section.begin(), section.end(), isControl))
        return QStringLiteral("a section name may not hold a control character");
    const QString s = section.trimmed();
    if (s.isEmpty())
        return QStringLiteral("a section name may not be empty");
    if (s.contains(QLatin1Char(']')))
        return QStringLiteral("a section name may not hold ']'");
    return QString();
}

}  // namespace

void IniFile::load(const QString& path)
{
    QFile f(path);
    if (!f.exists()) {
        loadFromBytes(QByteArray(), path);
        return;
    }
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    loadFromBytes(f.readAll(), path);
}

void IniFile::loadFromBytes(const QByteArray& bytes, const QString& path)
{
    m_path = path;
    m_lines.clear();
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0) {
            m_lines.append({bytes.mid(start), QByteArray()});
            break;
        }
        const bool crlf = nl > start && bytes.at(nl - 1) == '\r';
        m_lines.append({bytes.mid(start, nl - start - (crlf ? 1 : 0)),
                        crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n")});
        start = nl + 1;
    }
    parse();
}

void IniFile::parse()
{
    m_parsed.clear();
    m_parsed.reserve(m_lines.size());
    for (const Line& line : m_lines) {
        Parsed p;
        const QByteArray t = trimmedBytes(line.text);
        if (t.startsWith('[')) {
            const qsizetype close = sectionClose(t);
            p.kind = Kind::Section;
            p.name = foldName(close < 0 ? t.mid(1) : t.mid(1, close - 1));
        } else if (!t.isEmpty() && t.at(0) != ';') {
            const qsizetype eq = line.text.indexOf('=');
            if (eq >= 0) {
                p.kind = Kind::Key;
                p.name = foldName(line.text.left(eq));
                p.valueStart = eq + 1;
            }
        }
        m_parsed.append(p);
    }
}

int IniFile::findSection(const QString& section) const
{
    const QString want = section.trimmed().toLower();
    for (int i = 0; i < m_parsed.size(); ++i)
        if (m_parsed[i].kind == Kind::Section && m_parsed[i].name == want)
            return i;
    return -1;
}

int IniFile::findKey(const QString& section, const QString& key) const
{
    const int header = findSection(section);
    if (header < 0)
        return -1;
    const QString want = key.trimmed().toLower();
    for (int i = header + 1; i < m_parsed.size() && m_parsed[i].kind != Kind::Section; ++i)
        if (m_parsed[i].kind == Kind::Key && m_parsed[i].name == want)
            return i;
    return -1;
}

bool IniFile::contains(const QString& section, const QString& key) const { return findKey(section, key) >= 0; }

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int i = findKey(section, key);
    if (i < 0)
        return defaultValue;
    QByteArray raw = trimmedBytes(m_lines[i].text.mid(m_parsed[i].valueStart));
    if (raw.size() >= 2 && ((raw.startsWith('"') && raw.endsWith('"')) || (raw.startsWith('\'') && raw.endsWith('\''))))
        raw = raw.mid(1, raw.size() - 2);
    try {
        return fromBig5(raw);
    } catch (const EncodingError& e) {
        throw EncodingError(
            QStringLiteral("%1 line %2, key %3: %4").arg(fileLabel(m_path)).arg(i + 1).arg(key, e.message()));
    }
}

int IniFile::intValue(const QString& section, const QString& key, int defaultValue) const
{
    if (!contains(section, key))
        return defaultValue;
    return strToIntDef(value(section, key), defaultValue);
}

bool IniFile::boolValue(const QString& section, const QString& key, bool defaultValue) const
{
    if (!contains(section, key))
        return defaultValue;
    const QString v = value(section, key);
    if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    const int sentinel = strToIntDef(v, 0);
    if (sentinel != 0)
        return true;
    return strToIntDef(v, 1) == 0 ? false : defaultValue;
}

QByteArray IniFile::dominantEol() const
{
    int crlf = 0, lf = 0;
    for (const Line& l : m_lines) {
        if (l.eol == "\r\n")
            ++crlf;
        else if (l.eol == "\n")
            ++lf;
    }
    // A new file gets the line ending the ERP's other programs write.
    return lf > crlf ? QByteArrayLiteral("\n") : QByteArrayLiteral("\r\n");
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    // Refused before anything changes: a key or section the file cannot hold as it was given
    // would write lines of its own (a bill number with a line break) or read back as another.
    if (const QString why = sectionProblem(section); !why.isEmpty())
        throw EncodingError(
            QStringLiteral("%1: section %2 cannot be written: %3").arg(fileLabel(m_path), shownName(section), why));
    if (const QString why = keyProblem(key); !why.isEmpty())
        throw EncodingError(QStringLiteral("%1: key %2 of section %3 cannot be written: %4")
                                .arg(fileLabel(m_path), shownName(key), section.trimmed(), why));
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        throw EncodingError(
            QStringLiteral("%1: the value of key %2 may not contain a line break").arg(fileLabel(m_path), key));
    QByteArray encoded;
    QByteArray keyBytes;
    QByteArray sectionBytes;
    try {
        encoded = toBig5(value);
        keyBytes = toBig5(key.trimmed());
        sectionBytes = toBig5(section.trimmed());
    } catch (const EncodingError& e) {
        throw EncodingError(QStringLiteral("%1, key %2: %3").arg(fileLabel(m_path), key, e.message()));
    }

    const int existing = findKey(section, key);
    if (existing >= 0) {
        Line& line = m_lines[existing];
        qsizetype start = m_parsed[existing].valueStart;
        while (start < line.text.size() && isSpace(line.text.at(start)))
            ++start;  // keep the blanks the file puts after '='
        line.text = line.text.left(start) + encoded;
        return;
    }

    const QByteArray eol = dominantEol();
    const Line newKey{keyBytes + '=' + encoded, QByteArray()};
    const int header = findSection(section);
    if (header < 0) {
        if (!m_lines.isEmpty() && m_lines.last().eol.isEmpty())
            m_lines.last().eol = eol;
        m_lines.append({'[' + sectionBytes + ']', eol});
        m_lines.append({newKey.text, eol});
    } else {
        // After the section's last key (or its header), so trailing blank lines and
        // comments that introduce the next section stay where they are.
        int after = header;
        for (int i = header + 1; i < m_parsed.size() && m_parsed[i].kind != Kind::Section; ++i)
            if (m_parsed[i].kind == Kind::Key)
                after = i;
        Line inserted = newKey;
        if (m_lines[after].eol.isEmpty()) {
            m_lines[after].eol = eol;  // the file ended here without a line ending: so does it now
        } else {
            inserted.eol = eol;
        }
        m_lines.insert(after + 1, inserted);
    }
    parse();
}

void IniFile::setInt(const QString& section, const QString& key, int value)
{
    setValue(section, key, QString::number(value));
}

void IniFile::setBool(const QString& section, const QString& key, bool value)
{
    setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    for (const Line& l : m_lines) {
        out += l.text;
        out += l.eol;
    }
    return out;
}

void IniFile::save() const
{
    if (m_path.isEmpty())
        throw FileError(QStringLiteral("The settings file has no name"));
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(m_path, f.errorString()));
    f.write(toBytes());
    if (!f.commit())
        throw FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(m_path, f.errorString()));
}

void IniFile::saveAs(const QString& path)
{
    m_path = path;
    save();
}

QString IniFile::readString(const QString& path, const QString& section, const QString& key,
                            const QString& defaultValue)
{
    IniFile ini;
    ini.load(path);
    return ini.value(section, key, defaultValue);
}

int IniFile::readInteger(const QString& path, const QString& section, const QString& key, int defaultValue)
{
    IniFile ini;
    ini.load(path);
    return ini.intValue(section, key, defaultValue);
}

bool IniFile::readBool(const QString& path, const QString& section, const QString& key, bool defaultValue)
{
    IniFile ini;
    ini.load(path);
    return ini.boolValue(section, key, defaultValue);
}

void IniFile::writeString(const QString& path, const QString& section, const QString& key, const QString& value)
{
    IniFile ini;
    ini.load(path);
    ini.setValue(section, key, value);
    ini.save();
}

void IniFile::writeInteger(const QString& path, const QString& section, const QString& key, int value)
{
    writeString(path, section, key, QString::number(value));
}

void IniFile::writeBool(const QString& path, const QString& section, const QString& key, bool value)
{
    writeString(path, section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace tovra::files
