// The ERP's other programs as the bill window starts them: what command line each gets, when
// none is started, the label list and settings written for the label program, and the feed of
// the companion window through the clipboard and the session bus.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "bill/external_programs.h"
#include "harness/bill_harness.h"
#include "platform/files/big5.h"
#include "platform/files/ini_file.h"
#include "support/session_bus.h"

using namespace tovra;
using tovra::test::BillHarness;

namespace {

// Records a launch before answering, so a start that is made to fail still shows in launches.
struct RecordingStarter : ProgramStarter {
    QList<ProgramLaunch> launches;
    bool fails = false;
    bool start(const ProgramLaunch& launch) override
    {
        launches.append(launch);
        return !fails;
    }
};

// Class and title queries read separate lists, so a test can open a window under one and show that
// the other does not match. With both lists empty no window is open.
struct OpenWindows : WindowFinder {
    QStringList classes;
    QStringList titles;
    bool exists(const WindowQuery& q) override
    {
        return (q.by == WindowQuery::By::Class ? classes : titles).contains(q.name);
    }
};

// An unreadable file reads as "<missing>" rather than as empty bytes, so a comparison with an
// empty expected list also demands that the file exists.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE needs a function returning void, and a failure leaves this function only, not the
// calling test. The file is opened without text mode, so the "\r\n" of the callers goes out as
// written.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Products of the labels: L1 wants labels, L2 does not ("N"), L3 says nothing (null), L4 has
// no prices at all.
const char* const kProducts[] = {
    "insert into PRODUCT(PROD_ID, PROD_NAME, SALE_PRICE, PSALE_PRICE, prn_code_yn) values('L1', '標籤品', 120, 12.5, "
    "'Y')",
    "insert into PRODUCT(PROD_ID, PROD_NAME, SALE_PRICE, PSALE_PRICE, prn_code_yn) values('L2', '不印品', 30, 28, 'N')",
    "insert into PRODUCT(PROD_ID, PROD_NAME, SALE_PRICE, PSALE_PRICE, prn_code_yn) values('L3', '未設品', 30, 28, "
    "null)",
    "insert into PRODUCT(PROD_ID, PROD_NAME, SALE_PRICE, PSALE_PRICE, prn_code_yn) values('L4', '無價品', null, null, "
    "'Y')",
    "insert into PRODUCT(PROD_ID, PROD_NAME, SALE_PRICE, PSALE_PRICE, prn_code_yn) values('L5', '空白品', 1, 1, '')",
};

// One line of bill B1. The product id is stored as both PROD_ID and TEMPPRODID, the quantity as
// both QTY and V_QTY.
struct Line {
    const char* prodId;
    double qty;
    QString barcode;
    QString name;
    QString remark;
};

// Bill B1 of provider P001 (and the older B0 of provider P002), the window open on B1.
struct Desk {
    BillHarness h;
    RecordingStarter starter;
    OpenWindows windows;
    QList<QString> copied;  // link texts as they went to the clipboard

    // The order matters: settings, products, bills and lines first, then the hook, and only then
    // the window, so it opens on what the hook left. Failures throw because the fatal gtest
    // assertions cannot be used in a constructor.
    explicit Desk(const QList<Line>& lines = {}, const std::function<void(BillHarness&)>& before = {})
    {
        // Set ahead of the hook, so a test can still put another value in its place.
        h.setCorvane("RI_AVG", QStringLiteral("0"));
        h.setCorvane("Auto_Avg", QStringLiteral("0"));
        for (const char* sql : kProducts)
            h.exec(QString::fromUtf8(sql));
        h.addBill("B0", "2024/05/09");
        // A different provider from B1's, so that moving between the two bills is also a change of
        // provider.
        h.exec("update TOVRA_MASTER set PROVIDER_ID = 'P002' where MASTERBILLID = 'B0'");
        h.addBill("B1", "2024/05/10");
        int i = 0;
        for (const Line& l : lines)
            h.exec("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_ID, TEMPPRODID, PROD_BARCODE, PROD_NAME, QTY, "
                   "V_QTY, REMARK) values('B1', :K, :P, :P, :B, :N, :Q, :Q, :R)",
                   {{"K", QStringLiteral("240510-0900%1 000").arg(i++, 2, 10, QLatin1Char('0'))},
                    {"P", QString::fromLatin1(l.prodId)},
                    {"B", l.barcode},
                    {"N", l.name},
                    {"Q", l.qty},
                    {"R", l.remark}});
        if (before)
            before(h);
        h.setToday(QDate(2024, 5, 15));
        h.create();
        // The recorder, the window list and the link copier go in before the window is shown, so
        // they are already in place for whatever it does while opening.
        programs().setPrograms(starter, windows);
        programs().setLinkCopier([this](const LinkItem& item) { copied.append(item.text()); });
        if (!h.show())
            throw std::runtime_error("window did not show");
        if (h.header().field("MASTERBILLID").asString() != "B1")
            throw std::runtime_error("B1 is not current");
        // Drops link texts copied while the window opened; the feed tests count from zero and look
        // at the first entry.
        copied.clear();
    }
    bill::ExternalPrograms& programs() { return h.form().externalPrograms(); }
    // Joins without a separator, so it counts on the harness folder ending in one; program() adds
    // its own because absolutePath() has none at the end.
    QString file(const char* name) const { return h.folder() + QString::fromLatin1(name); }
    QString program(const char* name) const { return QDir(h.folder()).absolutePath() + "/" + name; }
};

}  // namespace

// ---- which program, with which arguments, and when none ---------------------------------------

TEST(ExternalPrograms, EachCommandStartsItsProgramUnlessItsWindowIsOpen)
{
    struct Case {
        const char* what;
        QString command;
        QStringList classes;
        QStringList titles;
        int riAvg;
        const char* program;  // null: nothing started
        QStringList arguments;
    };
    // Program and window names usually pair up, as Kanto with TFormKanto, but the label program
    // Ostrel is looked for under TFormHelvin. Ctrl+R and 成本重置 share one program and the RI_AVG
    // rule.
    const Case cases[] = {
        {"F2: the report of the current bill", "F2", {}, {}, 0, "Kanto", {"FormTovraBill", "B1"}},
        {"the print button itself", "SpeedButton2", {}, {}, 0, "Kanto", {"FormTovraBill", "B1"}},
        {"a report window open", "F2", {}, {"TFormKanto"}, 0, nullptr, {}},
        // The report is known by its title: a window of that class is some other one.
        {"a report class is not its title", "F2", {"TFormKanto"}, {}, 0, "Kanto", {"FormTovraBill", "B1"}},
        {"Ctrl+R", "Action2", {}, {}, 0, "Pelmar", {"B1"}},
        {"成本重置", "N9", {}, {}, 0, "Pelmar", {"B1"}},
        {"Ctrl+R with RI_AVG 1", "Action2", {}, {}, 1, nullptr, {}},
        {"成本重置 with RI_AVG 1", "N9", {}, {}, 1, nullptr, {}},
        {"a recomputation open", "N9", {"TFormPelmar"}, {}, 0, nullptr, {}},
        {"Ctrl+P: the label program, no arguments", "Action1", {}, {}, 0, "Ostrel", {}},
        {"a label window open", "Action1", {"TFormHelvin"}, {}, 0, nullptr, {}},
        {"回傳確認", "SpeedButton4", {}, {}, 0, "Valmont", {}},
        {"a send check open", "SpeedButton4", {"TFormValmont"}, {}, 0, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hook runs after the constructor has set RI_AVG to 0, so the value of the case wins.
        Desk d({}, [&](BillHarness& h) { h.setCorvane("RI_AVG", QString::number(c.riAvg)); });
        d.windows.classes = c.classes;
        d.windows.titles = c.titles;
        // The command counts as carried out even when no program is started; compare the missing
        // print right, where press gives false.
        EXPECT_TRUE(d.h.press(c.command));
        if (!c.program) {
            EXPECT_TRUE(d.starter.launches.isEmpty());
        } else {
            // Fatal, because the next line takes the first launch.
            ASSERT_EQ(d.starter.launches.size(), 1);
            const ProgramLaunch& l = d.starter.launches[0];
            EXPECT_EQ(l.program, d.program(c.program));
            EXPECT_EQ(l.arguments, c.arguments);
            EXPECT_EQ(l.workingFolder, QDir(d.h.folder()).absolutePath());
        }
        // An open window or RI_AVG 1 holds the program back silently, without a message to the
        // user.
        EXPECT_TRUE(d.h.messages().isEmpty()) << d.h.messages().join("|").toStdString();
    }
}

TEST(ExternalPrograms, TheReportCommandLineKeepsAHostFolderWithBlanksOneArgument)
{
    Desk d;
    for (const QString& folder : {QStringLiteral("/srv/E R P/"), QStringLiteral("/srv/進貨 系統/")}) {
        SCOPED_TRACE(folder.toStdString());
        // Shares the open window's records, settings, connections and ui and differs in its folder
        // only, so the current bill is still B1.
        bill::ExternalPrograms other(folder, "FormTovraBill", d.h.form().records(), d.h.form().settings(),
                                     d.h.form().connections(), d.h.ui());
        RecordingStarter starter;
        other.setPrograms(starter, d.windows);
        other.printReport();
        ASSERT_EQ(starter.launches.size(), 1);
        // Program and arguments are separate values, so a blank in the folder needs no quoting and
        // splits nothing.
        EXPECT_EQ(starter.launches[0].program, folder + "Kanto");
        EXPECT_EQ(starter.launches[0].arguments, (QStringList{"FormTovraBill", "B1"}));
        // The working folder comes without the closing slash: "/srv/E R P/" gives "/srv/E R P".
        EXPECT_EQ(starter.launches[0].workingFolder, folder.chopped(1));
    }
}

TEST(ExternalPrograms, ThePrintRightIsCheckedBeforeTheReport)
{
    Desk d({}, [](BillHarness& h) { h.setRight("S_PRINT", 0); });
    EXPECT_FALSE(d.h.press("F2"));
    EXPECT_TRUE(d.starter.launches.isEmpty());
    EXPECT_EQ(d.h.messages(), QStringList{QStringLiteral("權限不足...!")});
}

TEST(ExternalPrograms, AProgramThatCannotBeStartedIsNamed)
{
    // One command for each of the four programs: Valmont, Pelmar, Kanto and Ostrel.
    for (const char* command : {"SpeedButton4", "Action2", "F2", "Action1"}) {
        SCOPED_TRACE(command);
        Desk d;
        d.starter.fails = true;
        d.h.press(command);
        ASSERT_EQ(d.h.messages().size(), 1);
        EXPECT_TRUE(d.h.messages()[0].startsWith(QStringLiteral("找不到程式 ") + QDir(d.h.folder()).absolutePath()))
            << d.h.messages()[0].toStdString();
    }
}

// ---- labels --------------------------------------------------------------------------------

TEST(BarcodeLabels, OneLinePerLabelByTheRoundedBaseQuantity)
{
    struct Case {
        const char* what;
        QList<Line> lines;
        // Each row holds barcode, name, provider, SALE_PRICE, PSALE_PRICE and remark. Barcode,
        // name and remark come from the bill line, not the product: L1 is 標籤品 in PRODUCT, yet a
        // line named "A" prints "A". An empty remark leaves the closing comma.
        QString expected;  // barlist.txt as text
    };
    const Case cases[] = {
        {"2.5 gives two labels (halves to even)",
         {{"L1", 2.5, "471001", "標籤品", "促銷"}},
         QStringLiteral("471001,標籤品,P001,120,12.5,促銷\r\n471001,標籤品,P001,120,12.5,促銷\r\n")},
        {"3.5 gives four", {{"L1", 3.5, "471001", "A", ""}}, QString("471001,A,P001,120,12.5,\r\n").repeated(4)},
        {"0.5 gives none", {{"L1", 0.5, "471001", "A", ""}}, QString()},
        {"a negative quantity gives none", {{"L1", -2, "471001", "A", ""}}, QString()},
        {"prn_code_yn N, null, empty and a missing product give none",
         {{"L2", 3, "2", "B", ""}, {"L3", 3, "3", "C", ""}, {"L5", 3, "5", "E", ""}, {"NONE", 3, "9", "Z", ""}},
         QString()},
        {"no prices give empty fields", {{"L4", 1, "4", "D", ""}}, QStringLiteral("4,D,P001,,,\r\n")},
        {"in the order of the lines",
         {{"L4", 1, "4", "D", ""}, {"L2", 1, "2", "B", ""}, {"L1", 1, "1", "A", ""}},
         QStringLiteral("4,D,P001,,,\r\n1,A,P001,120,12.5,\r\n")},
        // Commas and breaks inside a field would make more fields or more labels.
        {"commas and line breaks replaced",
         {{"L1", 1, "47,1", "大,\r\n小", "a\nb\rc"}},
         QStringLiteral("47，1,大， 小,P001,120,12.5,a b c\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk d(c.lines);
        ASSERT_TRUE(d.h.press("Action1")) << d.h.messages().join("|").toStdString();
        // Compares Big5 bytes. Where no label is due, the file must still be there with no
        // content, since a missing one would read as "<missing>".
        EXPECT_EQ(readAll(d.file("barlist.txt")), files::toBig5(c.expected));
        EXPECT_EQ(files::IniFile::readString(d.file("FormHelvin.ini"), "param", "SourceFile"), d.file("barlist.txt"));
        // The label program is started for an empty list too.
        EXPECT_EQ(d.starter.launches.size(), 1);
    }
}

TEST(BarcodeLabels, TheSettingsFileKeepsItsOtherKeys)
{
    Desk d({{"L1", 1, "1", "A", ""}}, [](BillHarness& h) {
        writeAll(h.folder() + "FormHelvin.ini",
                 "; label printer\r\n[param]\r\nPrinter=Zebra\r\nSourceFile=old.txt\r\n"
                 "[layout]\r\nCols=3\r\n");
    });
    ASSERT_TRUE(d.h.press("Action1"));
    // The whole file is compared: the comment, the other key, the other section, their order and
    // the line ends stay, and only the value of SourceFile changes in place.
    EXPECT_EQ(readAll(d.file("FormHelvin.ini")),
              files::toBig5("; label printer\r\n[param]\r\nPrinter=Zebra\r\nSourceFile=" + d.file("barlist.txt") +
                            "\r\n[layout]\r\nCols=3\r\n"));
}

TEST(BarcodeLabels, WhileTheBillIsEditedNothingIsWrittenOrStarted)
{
    // A quantity of 2 on a labelled product would give two labels, so an absent list can only come
    // from the edit state.
    Desk d({{"L1", 2, "1", "A", ""}});
    ASSERT_TRUE(d.h.press("F7"));
    ASSERT_TRUE(d.h.header().isEditing());
    EXPECT_TRUE(d.h.press("Action1"));
    EXPECT_FALSE(QFile::exists(d.file("barlist.txt")));
    EXPECT_FALSE(QFile::exists(d.file("FormHelvin.ini")));
    EXPECT_TRUE(d.starter.launches.isEmpty());
    EXPECT_TRUE(d.h.messages().isEmpty());
}

TEST(BarcodeLabels, ADatabaseErrorStartsNoProgramAndLeavesThePreviousFilesAsTheyWere)
{
    // The column the label rule reads is gone: its statement fails. The previous bill's list
    // and settings are there; the label program would print them as this bill's labels.
    Desk d({{"L1", 2, "1", "A", ""}}, [](BillHarness& h) {
        // Done in the hook because the products inserted earlier still need the column.
        h.exec("alter table PRODUCT drop prn_code_yn");
        writeAll(h.folder() + "barlist.txt", "OLD,LIST,P9,1,1,\r\n");
        writeAll(h.folder() + "FormHelvin.ini", "[param]\r\nSourceFile=C:\\old\\barlist.txt\r\n");
    });
    EXPECT_TRUE(d.h.press("Action1"));
    ASSERT_EQ(d.h.messages().size(), 1);
    EXPECT_TRUE(d.h.messages()[0].startsWith(QStringLiteral("條碼標籤清單無法建立，標籤程式未啟動。")))
        << d.h.messages()[0].toStdString();
    // The message carries the database's own text after the fixed sentence. Databases differ in
    // the case they report names in, hence the loose comparison.
    EXPECT_TRUE(d.h.messages()[0].contains("PRN_CODE_YN", Qt::CaseInsensitive)) << d.h.messages()[0].toStdString();
    EXPECT_EQ(readAll(d.file("barlist.txt")), "OLD,LIST,P9,1,1,\r\n");
    EXPECT_EQ(readAll(d.file("FormHelvin.ini")), "[param]\r\nSourceFile=C:\\old\\barlist.txt\r\n");
    EXPECT_TRUE(d.starter.launches.isEmpty());

    // Once the product table is whole again, the same command prints this bill's labels.
    d.h.exec("alter table PRODUCT add prn_code_yn varchar(1)");
    // The column comes back null in each row, and null means no labels, so L1 has to be set to 'Y'
    // again.
    d.h.exec("update PRODUCT set prn_code_yn = 'Y' where PROD_ID = 'L1'");
    // Without this the message of the failed attempt would still be in the list checked below.
    d.h.ui().clear();
    EXPECT_TRUE(d.h.press("Action1"));
    EXPECT_TRUE(d.h.messages().isEmpty()) << d.h.messages().join("\n").toStdString();
    EXPECT_EQ(readAll(d.file("barlist.txt")), files::toBig5("1,A,P001,120,12.5,\r\n1,A,P001,120,12.5,\r\n"));
    // One launch over both attempts, so the failed one added none.
    EXPECT_EQ(d.starter.launches.size(), 1);
}

TEST(BarcodeLabels, AListThatCannotBeWrittenStartsNoProgramAndSaysWhy)
{
    // A folder where the list belongs: the file cannot be replaced.
    Desk d({{"L1", 2, "1", "A", ""}}, [](BillHarness& h) {
        QDir(h.folder()).mkdir("barlist.txt");
        writeAll(h.folder() + "FormHelvin.ini", "[param]\r\nSourceFile=old\r\n");
    });
    EXPECT_TRUE(d.h.press("Action1"));
    ASSERT_EQ(d.h.messages().size(), 1);
    EXPECT_TRUE(d.h.messages()[0].startsWith(QStringLiteral("條碼標籤清單無法寫入，標籤程式未啟動。")));
    // The settings must not change when the list fails, or they would name a list that was never
    // written.
    EXPECT_EQ(readAll(d.file("FormHelvin.ini")), "[param]\r\nSourceFile=old\r\n");
    EXPECT_TRUE(d.starter.launches.isEmpty());
}

TEST(BarcodeLabels, FieldAndCountRules)
{
    // "\r\n" counts as one break and becomes one blank, while "\n\r" is two breaks and becomes
    // two. A comma turns into the full-width one, so the text stays readable without splitting the
    // field.
    const std::pair<QString, QString> fields[] = {{"plain", "plain"}, {"a,b", "a，b"}, {"a\r\nb", "a b"},
                                                  {"a\n\rb", "a  b"}, {",\r", "， "},  {"", ""}};
    for (const auto& [in, out] : fields)
        EXPECT_EQ(bill::barLabelField(in), out) << in.toStdString();
    // Halves go to the even neighbour: 1.5 and 2.5 both give 2, 3.5 gives 4. Plain rounding away
    // from zero would make 3 of 2.5. Below zero the count stops at 0, so -1.5 gives 0, not -2.
    const std::pair<double, int> counts[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {2.4999, 2}, {0, 0}, {-1.5, 0}};
    for (const auto& [qty, n] : counts)
        EXPECT_EQ(bill::labelCount(qty), n) << qty;
    // A whole price has no decimals, and a null price is empty text rather than "0".
    EXPECT_EQ(bill::labelPriceText(QVariant(120.0)), "120");
    EXPECT_EQ(bill::labelPriceText(QVariant(12.5)), "12.5");
    EXPECT_EQ(bill::labelPriceText(QVariant()), "");
}

// ---- the companion feed --------------------------------------------------------------------

// What reaches the application's clipboard, text and link format, is the window test's.
TEST(CompanionFeed, TheTopPanelCopiesTheProviderWithoutACompanion)
{
    Desk d;
    // No window is listed as open, yet the text is copied: this path does not ask for the
    // companion, unlike the header changes and the close button in the next test.
    d.programs().bsSkinPanel1MouseMove();
    EXPECT_EQ(d.copied, QList<QString>{"P001"});
    EXPECT_EQ(d.programs().link().text(), "P001");
    EXPECT_EQ(d.programs().link().item(), "DdeServerInstItem1");
}

TEST(CompanionFeed, HeaderChangesAndTheCloseButtonReachTheCompanionOnlyWhenItIsOpen)
{
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "companion open" : "no companion");
        Desk d;
        if (open)
            d.windows.classes = {"TFormBrisca"};
        d.h.header().next();  // to the older B0, of P002
        ASSERT_EQ(d.h.header().field("MASTERBILLID").asString(), "B0");
        // Sizes are noted after each step because the number of copies one step makes is left
        // open; only the close notice is held to exactly one.
        const qsizetype afterMove = d.copied.size();
        ASSERT_TRUE(d.h.typeHeader("NOTE", "x"));  // a field other than the provider
        const qsizetype afterTyping = d.copied.size();
        d.programs().SpeedButtonNMouseDown();
        if (!open) {
            EXPECT_TRUE(d.copied.isEmpty());
            continue;
        }
        ASSERT_GE(afterMove, 1);
        EXPECT_EQ(d.copied[0], "P002");
        EXPECT_GT(afterTyping, afterMove);
        // Editing NOTE sends the provider code again, although the provider itself did not change.
        EXPECT_EQ(d.copied[afterTyping - 1], "P002");
        EXPECT_EQ(d.copied.back(), "Close");
        EXPECT_EQ(d.copied.size(), afterTyping + 1);
    }
}

TEST(CompanionFeed, TheSessionBusFollowsTheCurrentProviderWhileTheTextWaitsForTheCompanion)
{
    // The bus and its address come before the window, which has to find them when it publishes;
    // being declared first, they also outlive it.
    tovra::testing::PrivateSessionBus bus;
    tovra::testing::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    Desk d({}, [](BillHarness& h) {
        h.exec("update TOVRA_MASTER set PROVIDER_NAME = '大同文具' where MASTERBILLID = 'B1'");
        h.exec("update TOVRA_MASTER set PROVIDER_NAME = '永豐' where MASTERBILLID = 'B0'");
    });
    const LinkBus* published = d.programs().linkBus();
    ASSERT_TRUE(published && published->isPublished());
    EXPECT_EQ(published->path(), "/DdeServerInst/DdeServerInstItem1");
    // Connected only after the window has opened, so the starting provider is read from the
    // properties and heard holds just what follows.
    tovra::testing::LinkBusClient client(bus.address(), published->service(), published->path());
    const QVariantMap props = client.properties();
    EXPECT_EQ(props.value("ProviderCode").toString(), "P001") << client.error().toStdString();
    EXPECT_EQ(props.value("ProviderName").toString(), "大同文具");

    d.h.header().next();  // to B0, of P002; no companion window is open
    ASSERT_TRUE(d.h.typeHeader("NOTE", "x"));  // not the provider: nothing to tell
    d.programs().SpeedButtonNMouseDown();  // the close notice is for an open companion only
    d.windows.classes = {"TFormBrisca"};
    d.programs().SpeedButtonNMouseDown();
    // Waits for the last signal of the sequence; signals of one sender arrive in order, so the
    // earlier ones are in by then.
    ASSERT_TRUE(client.waitFor("PropertiesChanged Text=Close")) << client.heard.join('\n').toStdString();
    // The provider change is told on the bus with no companion open. NOTE adds nothing, and the
    // single "Close" belongs to the second press, made once the companion was there.
    EXPECT_EQ(client.heard,
              (QStringList{
                  "ProviderChanged P002|永豐",
                  "PropertiesChanged ProviderCode=P002,ProviderName=永豐",
                  "Close",
                  "TextChanged Close",
                  "PropertiesChanged Text=Close",
              }));
    // The move to P002 happened without a companion, so its code never went to the clipboard.
    EXPECT_EQ(d.copied, QList<QString>{"Close"});
}
