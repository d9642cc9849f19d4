/*
 * Checks how settings are looked up, converted and written back in INI files whose text is Big5.
 * Some tests load bytes into an IniFile and compare toBytes(), while others go through the static
 * calls, which take a path and work on a file in the fixture's temporary folder. One shared sample
 * holds the awkward layouts, and expected results are mostly made by replacing a few bytes in a
 * copy of it, so that any other changed byte fails. Refused input must raise an error and leave
 * the bytes, or the file on disk, as they were.
 */
#include "platform/files/big5.h"
#include "platform/files/errors.h"
#include "platform/files/ini_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovra::files;

namespace {

// A settings file as the ERP leaves them: CRLF lines, comments, blank lines, a Big5 value,
// blanks around '=', an indented key, a blank and a tab at line ends, keys before any
// section, one LF line and no line ending at the end.
QByteArray sampleIni()
{
    // userid stands in two sections with different values, so a lookup that ignored the section
    // would be caught: [privite] must give A001 and [Other] B002.
    return QByteArray("; shop settings\r\n"
                      "orphan=1\r\n"
                      "\r\n"
                      "[privite]\r\n"
                      "userid = A001\r\n"
                      "  till=07\r\n"
                      "; the store of this till \r\n"
                      "StoreId=S01\r\n"
                      "stockid=\"A01\"\r\n"
                      "\r\n"
                      "[FormTovraBill]\n"
                      "PID_CLASS=2 \r\n"
                      "acc_check=1\t\r\n"
                      "title=") +
        toBig5(QStringLiteral("寄賣進貨")) +
        QByteArray("\r\n"
                   "[Other]\r\n"
                   "userid=B002");
}

// GoogleTest builds a new fixture object for each test, so every test gets its own empty folder
// and no file carries over from one to the next.
class IniFileTest : public ::testing::Test {
protected:
    // Opening with WriteOnly empties an existing file, so a loop can reset the same file for each
    // case. The QFile is closed when the function returns, so the bytes are on disk before the
    // caller uses the path. EXPECT is used because ASSERT cannot stand in a function that returns
    // a value.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(m_dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Opened without the Text flag, so CRLF is not turned into LF and the comparisons really are
    // byte for byte.
    QByteArray readFile(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(IniFileTest, ReadsKeysWithoutRegardToCaseAndGivesDefaults)
{
    IniFile ini;
    ini.loadFromBytes(sampleIni(), QStringLiteral("Corvane.ini"));
    struct Case {
        const char* section;
        const char* key;
        QString expected;
    } cases[] = {
        {"privite", "userid", QStringLiteral("A001")},
        {"PRIVITE", "storeid", QStringLiteral("S01")},
        {"privite", "stockid", QStringLiteral("A01")},  // enclosing quotes removed
        {"privite", "TILL", QStringLiteral("07")},  // indented
        {"FormTovraBill", "acc_check", QStringLiteral("1")},  // the tab after it is no part of it
        {"formtovrabill", "Title", QStringLiteral("寄賣進貨")},
        {"Other", "userid", QStringLiteral("B002")},
        {"privite", "missing", QStringLiteral("dflt")},
        {"nosuch", "userid", QStringLiteral("dflt")},
        {"privite", "orphan", QStringLiteral("dflt")},  // keys before any section belong to none
        {"privite", "PID_CLASS", QStringLiteral("dflt")},
    };
    // No value in the sample is "dflt", so getting it back proves that nothing was found.
    for (const Case& c : cases)
        EXPECT_EQ(ini.value(QLatin1String(c.section), QLatin1String(c.key), QStringLiteral("dflt")), c.expected)
            << c.section << "/" << c.key;
    // The sample line is "PID_CLASS=2 " with a blank at its end, which must not spoil the number.
    EXPECT_EQ(ini.intValue(QStringLiteral("FormTovraBill"), QStringLiteral("pid_class"), 0), 2);
    EXPECT_EQ(ini.intValue(QStringLiteral("FormTovraBill"), QStringLiteral("SUBGRID_INDEX"), 15), 15);
    // The key is there, but A001 is not a whole number, so the default is given, just as for a
    // missing key.
    EXPECT_EQ(ini.intValue(QStringLiteral("privite"), QStringLiteral("userid"), -1), -1);
}

TEST_F(IniFileTest, BooleansReadAsWholeNumbersOrTrueFalse)
{
    struct Case {
        const char* text;
        bool defaultValue;
        bool expected;
    } cases[] = {
        {"1", false, true},     {"0", true, false},    {"2", false, true},    {"TRUE", false, true},
        {"False", true, false}, {"true", false, true}, {"yes", false, false}, {"yes", true, true},
        {"", true, true},       {"", false, false},
    };
    // Any whole number but 0 is true, so "2" reads as true. "yes" and the empty text are neither a
    // number nor true/false; each is tried with both defaults to show that the default decides.
    for (const Case& c : cases) {
        IniFile ini;
        ini.loadFromBytes(QByteArray("[s]\r\nflag=") + c.text + "\r\n");
        EXPECT_EQ(ini.boolValue(QStringLiteral("s"), QStringLiteral("FLAG"), c.defaultValue), c.expected) << c.text;
    }
    // Loading no bytes at all is allowed and gives a file without sections.
    IniFile empty;
    empty.loadFromBytes(QByteArray());
    EXPECT_TRUE(empty.boolValue(QStringLiteral("s"), QStringLiteral("flag"), true));
}

TEST_F(IniFileTest, WritingOneKeyKeepsEverythingElseByteForByte)
{
    const QByteArray before = sampleIni();
    const QString path = writeFile(QStringLiteral("Corvane.ini"), before);
    // The section and key are given in another case than the file's. The line must be found and
    // changed in place, and it keeps the file's own spelling, StoreId, instead of taking on
    // STOREID.
    IniFile::writeString(path, QStringLiteral("PRIVITE"), QStringLiteral("STOREID"), QStringLiteral("S02"));

    QByteArray expected = before;
    expected.replace("StoreId=S01\r\n", "StoreId=S02\r\n");
    EXPECT_EQ(readFile(path), expected);

    // The blanks after '=' are the file's own; the Big5 value of another key is untouched.
    IniFile::writeString(path, QStringLiteral("privite"), QStringLiteral("userid"), QStringLiteral("王小明"));
    expected.replace("userid = A001\r\n", QByteArray("userid = ") + toBig5(QStringLiteral("王小明")) + "\r\n");
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(IniFile::readString(path, QStringLiteral("privite"), QStringLiteral("userid")), QStringLiteral("王小明"));
}

TEST_F(IniFileTest, NewKeysGoAfterTheSectionsLastKeyAndNewSectionsAtTheEnd)
{
    // acc_check must land right after stockid, ahead of the blank line that parts [privite] from
    // the next section, and false is written as 0.
    IniFile ini;
    ini.loadFromBytes(sampleIni(), QStringLiteral("Bill.ini"));
    ini.setBool(QStringLiteral("privite"), QStringLiteral("acc_check"), false);
    ini.setInt(QStringLiteral("Other"), QStringLiteral("SUBGRID_INDEX"), 15);
    // Comes after the SUBGRID_INDEX line, which was added without a line ending. Adding this
    // section must end that line first, or "[PT600]" would run on from "15".
    ini.setValue(QStringLiteral("PT600"), QStringLiteral("MODE"), QStringLiteral("0"));

    QByteArray expected = sampleIni();
    expected.replace("stockid=\"A01\"\r\n", "stockid=\"A01\"\r\nacc_check=0\r\n");
    // The file ended without a line ending: the old last line gets one, the new end has none
    // until a section follows.
    expected.replace("userid=B002", "userid=B002\r\nSUBGRID_INDEX=15\r\n[PT600]\r\nMODE=0\r\n");
    EXPECT_EQ(ini.toBytes(), expected);
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndWritingCreatesIt)
{
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("Search.ini"));
    // Reading a file that isn't there is no error; the default comes back, and for text that is an
    // empty string.
    EXPECT_EQ(IniFile::readInteger(path, QStringLiteral("instorage_master"), QStringLiteral("Combo"), 0), 0);
    EXPECT_EQ(IniFile::readString(path, QStringLiteral("instorage_master"), QStringLiteral("Edit")), QString());
    IniFile::writeInteger(path, QStringLiteral("instorage_master"), QStringLiteral("Combo"), -1);
    IniFile::writeString(path, QStringLiteral("instorage_master"), QStringLiteral("Edit"), QStringLiteral("A1%"));
    // The first write makes the file and its section header, the second only adds a line under it.
    // With no earlier lines to follow, a new file gets CRLF.
    EXPECT_EQ(readFile(path), QByteArray("[instorage_master]\r\nCombo=-1\r\nEdit=A1%\r\n"));
    EXPECT_EQ(IniFile::readInteger(path, QStringLiteral("INSTORAGE_MASTER"), QStringLiteral("combo"), 0), -1);
}

TEST_F(IniFileTest, LfFileGetsLfLines)
{
    IniFile ini;
    // All line endings here are LF, so the added line must end in LF as well. In the mixed sample
    // above, new lines get CRLF.
    ini.loadFromBytes(QByteArray("[a]\nx=1\n"));
    ini.setValue(QStringLiteral("a"), QStringLiteral("y"), QStringLiteral("2"));
    EXPECT_EQ(ini.toBytes(), QByteArray("[a]\nx=1\ny=2\n"));
}

TEST_F(IniFileTest, BadValuesAreRefusedAndNamed)
{
    IniFile ini;
    ini.loadFromBytes(QByteArray("[a]\r\nx=\xA4\xA4\xFF\r\n"), QStringLiteral("/host/Bill.ini"));
    try {
        ini.value(QStringLiteral("a"), QStringLiteral("x"));
        ADD_FAILURE();
    } catch (const EncodingError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("Bill.ini line 2"))) << qPrintable(e.message());
    }
    // Taken after the failed read: the undecodable bytes can still be written out, so one bad
    // value doesn't block the rest of the file.
    const QByteArray before = ini.toBytes();
    // Unchecked, this value would end its own line and open a section [b].
    EXPECT_THROW(ini.setValue(QStringLiteral("a"), QStringLiteral("y"), QStringLiteral("1\r\n[b]")), EncodingError);
    // This simplified character has no Big5 code, so it is refused, not replaced by a substitute.
    EXPECT_THROW(ini.setValue(QStringLiteral("a"), QStringLiteral("y"), QStringLiteral("简")), EncodingError);
    EXPECT_EQ(ini.toBytes(), before);
}

TEST_F(IniFileTest, KeysAndSectionsTheFileCannotHoldAreRefusedBeforeAnythingIsWritten)
{
    // A bill number is a key (PdtImported.ini): one holding a line break would write sections
    // and keys of its own, one holding '=' would read back as another key with another value.
    struct Case {
        QString section;
        QString key;
        const char* shown;  // how the message names what was refused; null: accepted
    };
    // The raw strings hold the escapes as the message must print them: a real CR and LF in the key
    // appear as the four characters \r\n, so a refused name stays on one line of the message.
    const Case cases[] = {
        {"imported", "20240510001", nullptr},
        {"imported", "B1\r\n[PT600]\r\nMODE=9", R"("B1\r\n[PT600]\r\nMODE=9")"},
        {"imported", "B1\nX", R"("B1\nX")"},
        {"imported", "B1\r", R"("B1\r")"},
        {"imported", "\nB1", R"("\nB1")"},
        {"imported", "B1=2", R"("B1=2")"},
        {"imported", "[B1]", R"("[B1]")"},
        {"imported", "  [B1", R"("  [B1")"},
        {"imported", ";B1", R"(";B1")"},
        {"imported", "", R"("")"},
        {"imported", "   ", R"("   ")"},
        {"imported", QString("B") + QChar(0) + "1", R"("B\x001")"},
        {"imported",
         "B\x1a"
         "1",
         R"("B\x1a1")"},
        // What reads back as it was written is taken.
        {"imported", "B1]", nullptr},
        {"imported", "B[1", nullptr},
        {"imported", "B;1", nullptr},
        {"imported", "B\t1", nullptr},
        {"imported", "  B1  ", nullptr},
        {"imported", "包裝", nullptr},
        {"imported", "許功蓋", nullptr},  // Big5 bytes holding a backslash
        // Section names.
        {"PT600\r\n[x", "MODE", R"("PT600\r\n[x")"},
        {"a]b", "MODE", R"("a]b")"},
        {"", "MODE", R"("")"},
        {"a[b", "MODE", nullptr},
        {"包裝", "MODE", nullptr},  // 包 is A5 5D in Big5: its second byte is ']'
    };
    // The comment line and B0 are there to show damage: B0 must still read k1 after an accepted
    // write, and all the bytes must be the same after a refused one.
    const QByteArray before("; kept\r\n[imported]\r\nB0=k1\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.section + "|" + c.key));
        // Written afresh for every case, so a key accepted earlier cannot affect the next one.
        const QString path = writeFile(QStringLiteral("PdtImported.ini"), before);
        if (!c.shown) {
            IniFile::writeString(path, c.section, c.key, QStringLiteral("k2"));
            EXPECT_EQ(IniFile::readString(path, c.section, c.key), QStringLiteral("k2"));
            EXPECT_EQ(IniFile::readString(path, QStringLiteral("imported"), QStringLiteral("B0")),
                      QStringLiteral("k1"));
            continue;
        }
        try {
            IniFile::writeString(path, c.section, c.key, QStringLiteral("k2"));
            ADD_FAILURE() << "accepted";
        } catch (const EncodingError& e) {
            // The message must name both the file and the refused text, so that a user can find
            // which entry was at fault.
            EXPECT_TRUE(e.message().contains(QLatin1String("PdtImported.ini"))) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.shown))) << qPrintable(e.message());
        }
        EXPECT_EQ(readFile(path), before);
    }
    // A file that was not there is not made.
    const QString missing = QDir(m_dir.path()).filePath(QStringLiteral("new.ini"));
    EXPECT_THROW(IniFile::writeString(missing, QStringLiteral("imported"), QStringLiteral("B1\n"), QStringLiteral("1")),
                 EncodingError);
    // The name has to be checked before the file is opened for writing, or an empty file would be
    // left behind.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(IniFileTest, UnreadableFileIsAnError)
{
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("dir.ini"));
    QDir().mkpath(path);  // a folder where the file should be
    // Unlike a missing file, a path that exists but can't be read must not give defaults, because
    // the caller would take them for the shop's real settings.
    EXPECT_THROW(IniFile::readString(path, QStringLiteral("a"), QStringLiteral("b")), FileError);
}
