// tovra-admin cds ...: dump and edit the host folder's client-dataset files.
#include "admin_commands.h"

#include "platform/files/data_packet.h"
#include "platform/files/errors.h"
#include "platform/files/texts.h"

#include <QFileInfo>
#include <cstdio>

namespace tovra::admin {
namespace {

using namespace tovra::files;

// Reads and writes client-dataset files from the command line. The dispatcher at the end picks a
// subcommand and turns a files::Error thrown by the packet code into a message and exit code 1.
// Editing commands load the whole packet into memory, change it there and write it back in the
// encoding it was read with, so a command that stops on bad input leaves the file as it was.
// Results go to stdout and messages to stderr, which keeps piped output free of errors.
void out(const QString& s)
{
    const QByteArray b = s.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
}

// Adds the program's prefix and the line end itself, so callers pass bare text without a newline.
void err(const QString& s)
{
    const QByteArray b = (QStringLiteral("tovra-admin: ") + s + QLatin1Char('\n')).toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
}

// Returns 2, the exit code for a wrong command line, so a caller can print the help and leave with
// a single return statement. It prints to stderr because stdout carries results.
int usage()
{
    std::fputs("usage:\n"
               "  tovra-admin cds dump FILE\n"
               "      print the fields and every row\n"
               "  tovra-admin cds new FILE [--utf8] [--force] --field NAME:TYPE[:WIDTH[:DECIMALS]]...\n"
               "      create an empty file; TYPE is string, string.uni, i1, i2, i4, i8, ui1, ui2, ui4,\n"
               "      r8, fixed, boolean, date, time, dateTime or bin.hex; string types need a WIDTH\n"
               "      (bytes). Written in Big5 unless --utf8; an existing file needs --force.\n"
               "  tovra-admin cds set FILE ROW FIELD VALUE\n"
               "  tovra-admin cds set FILE ROW FIELD --null\n"
               "      set one value; ROW counts from 0, and ROW equal to the number of rows appends a\n"
               "      row. VALUE is written as the file holds it: 12, 0.05, TRUE, 20240131,\n"
               "      20240131T12:00:00000. The file keeps its encoding.\n"
               "  tovra-admin cds add-row FILE [FIELD=VALUE]...\n"
               "      append a row (fields not given are null) and print its number\n",
               stderr);
    return 2;
}

// Holds the exact spelling stored in the file. create() matches against it without regard to case
// but keeps this spelling, so a typed "datetime" is stored as "dateTime".
const QStringList& knownTypes()
{
    static const QStringList types{
        QStringLiteral("string"), QStringLiteral("string.uni"), QStringLiteral("i1"),       QStringLiteral("i2"),
        QStringLiteral("i4"),     QStringLiteral("i8"),         QStringLiteral("ui1"),      QStringLiteral("ui2"),
        QStringLiteral("ui4"),    QStringLiteral("r8"),         QStringLiteral("fixed"),    QStringLiteral("boolean"),
        QStringLiteral("date"),   QStringLiteral("time"),       QStringLiteral("dateTime"), QStringLiteral("bin.hex")};
    return types;
}

QString shown(const DataPacketField& field, const QVariant& v)
{
    // Null is tested first because an invalid QVariant would convert to an empty string, 0 or
    // False below and look like a real value.
    if (!v.isValid())
        return QStringLiteral("(null)");
    switch (field.kind()) {
    case FieldKind::Text:
        return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    case FieldKind::Real:
        return floatToStrExact(v.toDouble());
    case FieldKind::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldKind::Date:
        return formatDate(v.toDate());
    case FieldKind::Time:
        return v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    case FieldKind::DateTime:
        return formatDate(v.toDateTime().date()) + QLatin1Char(' ') +
            v.toDateTime().time().toString(QStringLiteral("hh:mm:ss.zzz"));
    // Binary content could upset a terminal, so just its length is shown.
    case FieldKind::Blob:
        return QStringLiteral("(%1 bytes)").arg(v.toByteArray().size());
    default:
        return v.toString();
    }
}

int dump(const QStringList& args)
{
    if (args.size() != 1)
        return usage();
    const DataPacket p = readDataPacket(args[0]);
    out(QStringLiteral("%1: %2, %3 fields, %4 rows\n")
            .arg(args[0], p.encoding == PacketEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Big5"))
            .arg(p.fields.size())
            .arg(p.rows.size()));
    // Finds the longest field name so the columns line up: with the names ID and PRICE the width
    // is 5, and ID is padded with three spaces. The row listing below uses the same width.
    qsizetype nameWidth = 0;
    for (const DataPacketField& f : p.fields)
        nameWidth = qMax(nameWidth, f.name.size());
    out(QStringLiteral("fields:\n"));
    for (const DataPacketField& f : p.fields) {
        QString line = QStringLiteral("  %1  %2").arg(f.name.leftJustified(nameWidth), f.type);
        if (f.width > 0)
            line += QStringLiteral(" width %1").arg(f.width);
        if (f.decimals > 0)
            line += QStringLiteral(" decimals %1").arg(f.decimals);
        if (!f.subtype.isEmpty())
            line += QStringLiteral(" subtype %1").arg(f.subtype);
        out(line + QLatin1Char('\n'));
    }
    if (!p.params.isEmpty()) {
        QStringList params;
        for (const auto& [k, v] : p.params)
            params << k + QLatin1Char('=') + v;
        out(QStringLiteral("params: %1\n").arg(params.join(QLatin1Char(' '))));
    }
    for (int r = 0; r < p.rows.size(); ++r) {
        out(QStringLiteral("row %1:\n").arg(r));
        // The two-argument form of arg() fills both places in one pass, so a cell whose text
        // contains "%1" prints unchanged.
        for (int c = 0; c < p.fields.size(); ++c)
            out(QStringLiteral("  %1 = %2\n")
                    .arg(p.fields[c].name.leftJustified(nameWidth), shown(p.fields[c], p.rows[r].value(c))));
    }
    return 0;
}

// The file name and the options may come in any order. The packet is built and checked completely
// in memory first, and the file is written as the last step.
int create(const QStringList& args)
{
    QString file;
    bool utf8 = false, force = false;
    DataPacket p;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--utf8")) {
            utf8 = true;
        } else if (a == QLatin1String("--force")) {
            force = true;
        } else if (a == QLatin1String("--field") || a.startsWith(QLatin1String("--field="))) {
            QString fieldArg;
            if (a == QLatin1String("--field")) {
                // Steps the loop index onto the option's value, so the loop does not read that
                // value again as a file name.
                if (++i >= args.size())
                    return usage();
                fieldArg = args[i];
            } else {
                // 8 is the length of "--field=".
                fieldArg = a.mid(8);
            }
            // PRICE:fixed:10:2 gives four parts: name, type, width and decimals. A colon always
            // separates, so a field name cannot contain one.
            const QStringList parts = fieldArg.split(QLatin1Char(':'));
            if (parts.size() < 2 || parts.size() > 4 || parts[0].isEmpty()) {
                err(QStringLiteral("bad field '%1': write NAME:TYPE[:WIDTH[:DECIMALS]]").arg(fieldArg));
                return 2;
            }
            DataPacketField f;
            f.name = parts[0];
            for (const QString& t : knownTypes())
                if (t.compare(parts[1], Qt::CaseInsensitive) == 0)
                    f.type = t;
            if (f.type.isEmpty()) {
                err(QStringLiteral("unknown field type '%1' (known: %2)")
                        .arg(parts[1], knownTypes().join(QStringLiteral(", "))));
                return 2;
            }
            // Starts as true so that leaving out the width and decimals counts as valid.
            bool ok = true;
            if (parts.size() >= 3)
                f.width = parts[2].toInt(&ok);
            // Testing ok first keeps a bad width from being hidden: in A:fixed:x:2 the good "2"
            // would otherwise set ok back to true.
            if (ok && parts.size() == 4)
                f.decimals = parts[3].toInt(&ok);
            if (!ok || f.width < 0 || f.decimals < 0) {
                err(QStringLiteral("bad width or decimals in '%1'").arg(fieldArg));
                return 2;
            }
            if (f.kind() == FieldKind::Text && f.width == 0) {
                err(QStringLiteral("field %1 of type %2 needs a width in bytes (%1:%2:20)").arg(f.name, f.type));
                return 2;
            }
            // Runs before the append, so the new field cannot match itself.
            if (p.fieldIndex(f.name) >= 0) {
                err(QStringLiteral("field %1 is given twice").arg(f.name));
                return 2;
            }
            p.fields.append(f);
        } else if (a.startsWith(QLatin1String("--"))) {
            err(QStringLiteral("unknown option '%1'").arg(a));
            return usage();
        } else if (file.isEmpty()) {
            file = a;
        } else {
            return usage();
        }
    }
    if (file.isEmpty() || p.fields.isEmpty())
        return usage();
    // Exits with 1 rather than 2, because the command line is well formed and it is the existing
    // file that stops it.
    if (QFileInfo::exists(file) && !force) {
        err(QStringLiteral("%1 exists; add --force to replace it").arg(file));
        return 1;
    }
    p.params = {{QStringLiteral("LCID"), QStringLiteral("1028")}};  // Traditional Chinese, as the ERP writes
    writeDataPacket(file, p, utf8 ? PacketEncoding::Utf8 : PacketEncoding::Big5);
    return 0;
}

// Rejects text that is not an int and negative numbers. There is no upper limit here, since the
// number of rows is not known until the file has been read. On false, row should not be used.
bool readRow(const QString& text, int& row)
{
    bool ok = false;
    row = text.toInt(&ok);
    return ok && row >= 0;
}

int set(const QStringList& args)
{
    if (args.size() != 4)
        return usage();
    int row = 0;
    if (!readRow(args[1], row)) {
        err(QStringLiteral("ROW must be a number from 0, not '%1'").arg(args[1]));
        return 2;
    }
    DataPacket p = readDataPacket(args[0]);
    // The word --null in the VALUE place means null. An empty VALUE is different: it is passed on
    // as empty text, which is a valid QVariant. Values go to setValue as text.
    const QVariant value = args[3] == QLatin1String("--null") ? QVariant() : QVariant(args[3]);
    p.setValue(row, args[2], value);
    writeDataPacket(args[0], p, p.encoding);
    return 0;
}

int addRow(const QStringList& args)
{
    if (args.isEmpty())
        return usage();
    DataPacket p = readDataPacket(args[0]);
    // Rows count from 0, so the old row count is the new row's number: with 3 rows in the file the
    // new one is row 3. It must be taken before appendRow.
    const int row = int(p.rows.size());
    p.appendRow();
    for (int i = 1; i < args.size(); ++i) {
        // Splits at the first equals sign, so NOTE=a=b sets NOTE to "a=b". A result of -1 means
        // there is no sign and 0 means the field name is empty; both are refused before anything
        // is written.
        const qsizetype eq = args[i].indexOf(QLatin1Char('='));
        if (eq <= 0) {
            err(QStringLiteral("write FIELD=VALUE, not '%1'").arg(args[i]));
            return 2;
        }
        p.setValue(row, args[i].left(eq), args[i].mid(eq + 1));
    }
    writeDataPacket(args[0], p, p.encoding);
    // Printed after the write has succeeded, so a script that reads this number can rely on the
    // row being in the file.
    out(QStringLiteral("%1\n").arg(row));
    return 0;
}

}  // namespace

int runCdsCommand(const QStringList& args)
{
    if (args.isEmpty())
        return usage();
    const QString sub = args[0];
    const QStringList rest = args.mid(1);
    try {
        if (sub == QLatin1String("dump"))
            return dump(rest);
        if (sub == QLatin1String("new"))
            return create(rest);
        if (sub == QLatin1String("set"))
            return set(rest);
        if (sub == QLatin1String("add-row"))
            return addRow(rest);
        if (sub == QLatin1String("--help") || sub == QLatin1String("-h")) {
            // Asking for help is not an error, so the 2 returned by usage() is dropped here.
            usage();
            return 0;
        }
    } catch (const files::Error& e) {
        err(e.message());
        return 1;
    }
    // Reached when no subcommand matched, as each branch above returns.
    err(QStringLiteral("unknown cds command '%1'").arg(sub));
    return usage();
}

}  // namespace tovra::admin
