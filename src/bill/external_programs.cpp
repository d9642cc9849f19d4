#include "bill/external_programs.h"

#include "bill/bill_fields.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>

#include "bill/command_table.h"
#include "bill/period_guards.h"
#include "bill/rounding.h"
#include "platform/db/db_error.h"
#include "platform/files/big5.h"
#include "platform/files/errors.h"
#include "platform/files/ini_file.h"
#include "platform/files/texts.h"
#include "platform/recordset/errors.h"

namespace tovra::bill {

namespace {

const QString kProductForLabel = QStringLiteral(
    "select SALE_PRICE, PSALE_PRICE, prn_code_yn from PRODUCT where prod_id = :prod_id");
const QString kBarList = QStringLiteral("barlist.txt");
const QString kLabelSettings = QStringLiteral("FormHelvin.ini");

QString hostExecutable()
{
    // Without an application object there is no executable to name the service after.
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

void copyToApplicationClipboard(const LinkItem& item)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        item.copyToClipboard(QGuiApplication::clipboard());
}

}  // namespace

QString barLabelField(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(',')) {
            out.append(QChar(0xFF0C));
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A CR LF pair is one break, so one blank.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out.append(QLatin1Char(' '));
        } else {
            out.append(c);
        }
    }
    return out;
}

int labelCount(double baseQuantity)
{
    const double n = roundHalfEven(baseQuantity);
    // A quantity so large it would not fit is no label count a clerk means: none rather than a
    // wrapped number of pages.
    return n > 0 && n < 1e6 ? int(n) : 0;
}

QString labelPriceText(const QVariant& price)
{
    if (!price.isValid() || price.isNull())
        return QString();
    return files::floatToStr(price.toDouble());
}

QByteArray barListBytes(const QList<BarLabelLine>& labels)
{
    QString text;
    for (const BarLabelLine& l : labels) {
        const QString fields[] = {l.barcode, l.name, l.provider, l.price, l.shopPrice, l.remark};
        for (int i = 0; i < 6; ++i) {
            if (i > 0)
                text.append(QLatin1Char(','));
            text.append(barLabelField(fields[i]));
        }
        text.append(QLatin1String("\r\n"));
    }
    return files::toBig5(text);
}

ExternalPrograms::ExternalPrograms(QString hostFolder, QString formName, BillRecords& records,
                                   const BillSettings& settings, BillConnections& connections, Ui& ui, QObject* parent)
    : QObject(parent)
    , m_hostFolder(std::move(hostFolder))
    , m_formName(std::move(formName))
    , m_records(records)
    , m_settings(settings)
    , m_connections(connections)
    , m_ui(ui)
    , m_link(linkServiceName(hostExecutable()))
    , m_copyLink(copyToApplicationClipboard)
{
    m_records.CDS_Instorage.addObserver(this);
    // Without an application object there is no event loop to answer the bus.
    if (QCoreApplication::instance())
        m_bus = std::make_unique<LinkBus>(m_link);
}

ExternalPrograms::~ExternalPrograms()
{
    if (!m_headerGone)
        m_records.CDS_Instorage.removeObserver(this);
}

void ExternalPrograms::setPrograms(ProgramStarter& starter, WindowFinder& windows)
{
    m_starter = &starter;
    m_windows = &windows;
}

ProgramStarter& ExternalPrograms::starter()
{
    if (!m_starter) {
        m_ownStarter = std::make_unique<DetachedProgramStarter>();
        m_starter = m_ownStarter.get();
    }
    return *m_starter;
}

WindowFinder& ExternalPrograms::windows()
{
    if (!m_windows) {
        m_ownWindows = systemWindowFinder();
        m_windows = m_ownWindows.get();
    }
    return *m_windows;
}

void ExternalPrograms::registerCommands(CommandTable& commands)
{
    commands.add(QStringLiteral("Action1"), [this] { printLabels(); });
    commands.add(QStringLiteral("Action2"), [this] { recomputeCosts(); });
    commands.add(QStringLiteral("N9"), [this] { recomputeCosts(); });
    commands.add(QStringLiteral("SpeedButton4"), [this] { sendCheck(); });
}

QString ExternalPrograms::header(const QString& field) const
{
    const RecordSet& h = m_records.CDS_Instorage;
    if (!h.isActive() || h.isEmpty())
        return QString();
    return h.field(field).asString();
}

bool ExternalPrograms::start(const ProgramLaunch& launch)
{
    if (starter().start(launch))
        return true;
    notStarted(launch);
    return false;
}

void ExternalPrograms::notStarted(const ProgramLaunch& launch)
{
    // A missing program is the usual cause in a new installation; the clerk hands its name on.
    if (!QFileInfo::exists(launch.program))
        m_ui.warning(QStringLiteral("找不到程式 %1，無法啟動。").arg(launch.program));
    else
        m_ui.warning(QStringLiteral("程式 %1 無法啟動。").arg(launch.program));
}

// ---- the commands ----

void ExternalPrograms::printReport()
{
    const QString bill = header(hf::MASTERBILLID);
    if (windowOpen(WindowQuery::byTitle(QString::fromLatin1(kReportWindowTitle))))
        return;
    start(siblingProgram(m_hostFolder, QString::fromLatin1(kReportProgram), {m_formName, bill}));
}

void ExternalPrograms::recomputeCosts()
{
    if (m_settings.RI_AVG != 0)
        return;
    const QString bill = header(hf::MASTERBILLID);
    if (startCostRecomputation(m_hostFolder, m_settings, starter(), windows(), bill))
        return;
    // Not started: either its window is open (as it should be left) or the start failed.
    if (windowOpen(WindowQuery::byClass(QString::fromLatin1(PeriodGuards::kRecomputationWindow))))
        return;
    notStarted(siblingProgram(m_hostFolder, QString::fromLatin1(PeriodGuards::kRecomputationProgram), {bill}));
}

void ExternalPrograms::sendCheck()
{
    if (windowOpen(WindowQuery::byClass(QString::fromLatin1(kSendCheckWindow))))
        return;
    start(siblingProgram(m_hostFolder, QString::fromLatin1(kSendCheckProgram)));
}

QList<BarLabelLine> ExternalPrograms::buildLabels()
{
    QList<BarLabelLine> labels;
    RecordSet& lines = m_records.CDS_InstorageSub;
    if (!lines.isActive())
        return labels;
    const QString provider = header(hf::PROVIDER_ID);
    db::Statement product = m_connections.conn1().prepare(kProductForLabel);
    const int prodId = lines.fieldIndex(lf::PROD_ID);
    const int barcode = lines.fieldIndex(lf::PROD_BARCODE);
    const int name = lines.fieldIndex(lf::PROD_NAME);
    const int remark = lines.fieldIndex(lf::REMARK);
    const int qty = lines.fieldIndex(lf::QTY);
    lines.recordCount();  // every line, also those not fetched yet
    for (int row = 0; row < lines.rowCount(); ++row) {
        const int count = labelCount(lines.valueAt(row, qty).toDouble());
        product.bind(QStringLiteral("prod_id"), lines.valueAt(row, prodId));
        product.execute();
        // A product that is not found gives no labels.
        if (!product.next())
            continue;
        const QVariant price = product.value(0);
        const QVariant shopPrice = product.value(1);
        const bool wanted = product.value(2).toString() == QLatin1String("Y");
        product.close();
        if (!wanted || count <= 0)
            continue;
        const BarLabelLine label{lines.valueAt(row, barcode).toString(),
                                 lines.valueAt(row, name).toString(),
                                 provider,
                                 labelPriceText(price),
                                 labelPriceText(shopPrice),
                                 lines.valueAt(row, remark).toString()};
        for (int i = 0; i < count; ++i)
            labels.append(label);
    }
    return labels;
}

void ExternalPrograms::writeLabelFiles(const QList<BarLabelLine>& labels)
{
    const QString path = m_hostFolder + kBarList;
    const QByteArray bytes = barListBytes(labels);
    // Replaced in one step: a half-written list would print some of the labels twice over.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw files::FileError(QStringLiteral("無法寫入 %1：%2").arg(path, f.errorString()));
    files::IniFile::writeString(m_hostFolder + kLabelSettings, QStringLiteral("param"), QStringLiteral("SourceFile"),
                                path);
}

void ExternalPrograms::printLabels()
{
    const RecordSet& h = m_records.CDS_Instorage;
    if (h.isEditing())
        return;
    // Without this bill's list the label program would find the previous run's barlist.txt and
    // print it as if it were this bill's labels: whatever kept the list from being made, the
    // files stay as they were and the program is not started.
    try {
        writeLabelFiles(buildLabels());
    } catch (const db::DbError& e) {
        m_ui.warning(QStringLiteral("條碼標籤清單無法建立，標籤程式未啟動。\n%1").arg(e.message()));
        return;
    } catch (const files::Error& e) {
        m_ui.warning(QStringLiteral("條碼標籤清單無法寫入，標籤程式未啟動。\n%1").arg(e.message()));
        return;
    }
    if (windowOpen(WindowQuery::byClass(QString::fromLatin1(kLabelWindow))))
        return;
    start(siblingProgram(m_hostFolder, QString::fromLatin1(kLabelProgram)));
}

// ---- the companion feed ----

void ExternalPrograms::valueChanged(int row, int, ChangeOrigin)
{
    if (row == m_records.CDS_Instorage.currentRow())
        headerChanged();
}

void ExternalPrograms::rowChanged(int row)
{
    if (row == m_records.CDS_Instorage.currentRow())
        headerChanged();
}

void ExternalPrograms::feedLink(const QString& text)
{
    m_link.setText(text);
    if (m_copyLink)
        m_copyLink(m_link);
}

void ExternalPrograms::followProvider() { m_link.setProvider(header(hf::PROVIDER_ID), header(hf::PROVIDER_NAME)); }

void ExternalPrograms::headerChanged()
{
    // The provider costs a comparison and reaches only the bus; the clipboard, which the clerk
    // uses too, only while a companion is open.
    followProvider();
    if (!windowOpen(WindowQuery::byClass(QString::fromLatin1(kCompanionWindow))))
        return;
    feedLink(header(hf::PROVIDER_ID));
}

void ExternalPrograms::bsSkinPanel1MouseMove()
{
    followProvider();
    feedLink(header(hf::PROVIDER_ID));
}

void ExternalPrograms::SpeedButtonNMouseDown()
{
    if (!windowOpen(WindowQuery::byClass(QString::fromLatin1(kCompanionWindow))))
        return;
    feedLink(QLatin1String(LinkItem::kCloseText));
}

}  // namespace tovra::bill
