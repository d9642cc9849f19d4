#include "bill/draft_keeper.h"

#include <QAbstractEventDispatcher>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <memory>
#include <vector>

#include "bill/bill_fields.h"
#include "bill/rule_wiring.h"
#include "platform/db/db_error.h"

namespace tovra::bill {

namespace {

Q_LOGGING_CATEGORY(lcDraft, "tovra.bill.draft")

// Gathered writes take at most a fifth of the time: after a write that took t, the next waits 4t.
constexpr qint64 kWaitPerWriteTime = 4;

const QString kHeaderStatement = QStringLiteral("select * from TOVRA_MASTER where MASTERBILLID = :MASTERBILLID");
const QString kLinesStatement = QStringLiteral(
    "select * from TOVRA_SUB where MASTERBILLID = :MASTERBILLID order by KEYINTIME");

bool sameContent(const BillDraft& a, const BillDraft& b)
{
    return a.origin == b.origin && a.baseBill == b.baseBill && a.baseStamp == b.baseStamp &&
        a.billDateEntry == b.billDateEntry && a.accountsDateEntry == b.accountsDateEntry && a.header == b.header &&
        a.lineFields == b.lineFields && a.lines == b.lines && a.editingLine == b.editingLine;
}

// A line that was opened and left without a code is no line: the save would drop it too.
bool emptyEditingLine(const BillDraft& d, int row)
{
    return row == d.editingLine && d.lineValue(row, lf::TEMPPRODID).toString().isEmpty() &&
        d.lineValue(row, lf::PROD_ID).toString().isEmpty();
}

int restorableLines(const BillDraft& d)
{
    int n = 0;
    for (int r = 0; r < d.lines.size(); ++r)
        n += emptyEditingLine(d, r) ? 0 : 1;
    return n;
}

void addToDigest(QCryptographicHash& digest, db::Statement& s)
{
    for (int c = 0; c < s.columnCount(); ++c) {
        const QVariant v = s.value(c);
        digest.addData(s.column(c).name.toUtf8());
        digest.addData(v.isNull() ? QByteArray("\x01", 1) : QByteArray("=") + v.toString().toUtf8());
        digest.addData(QByteArray("\x00", 1));
    }
}

// Every field's rule stands down while a draft's values go back where they were: the values are
// those the rules had made, and a rule would read the database or import an order again.
class RulesSuspended {
public:
    explicit RulesSuspended(RecordSet& rs)
    {
        for (int i = 0; i < rs.fieldCount(); ++i)
            if (rs.fieldAt(i).hasRule())
                m_held.push_back(std::make_unique<RuleSuspended>(rs.fieldAt(i)));
    }

private:
    std::vector<std::unique_ptr<RuleSuspended>> m_held;
};

class ControlsOff {
public:
    explicit ControlsOff(RecordSet& rs) : m_rs(rs) { m_rs.disableControls(); }
    ~ControlsOff() { m_rs.enableControls(); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    RecordSet& m_rs;
};

class Flag {
public:
    explicit Flag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Flag() { m_flag = false; }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;

private:
    bool& m_flag;
};

}  // namespace

BillDraftKeeper::BillDraftKeeper(const BillContext& ctx, BillList& list, QString window)
    : m_ctx(ctx)
    , m_list(list)
    , m_window(std::move(window))
{
    m_ctx.header().addObserver(this);
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, [this] { flush(); });
    // The event loop about to wait for the clerk: the key has been handled.
    // Without an event loop nothing would write later: every change is written at once.
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) {
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, [this] { idle(); });
        m_hasEventLoop = true;
    }
}

BillDraftKeeper::~BillDraftKeeper() { m_ctx.header().removeObserver(this); }

QString BillDraftKeeper::path() const
{
    return m_ctx.hostFolder + QStringLiteral("Drafts/") + draftFileName(m_ctx.settings.userid, m_window);
}

bool BillDraftKeeper::keeping() const { return m_offered && !m_restoring && m_ctx.header().isEditing(); }

void BillDraftKeeper::billBegins()
{
    if (!m_offered || m_restoring)
        return;
    RecordSet& h = m_ctx.header();
    m_origin = h.state() == DataSetState::Edit ? BillDraft::Origin::Edit : BillDraft::Origin::New;
    m_startHeader = captureDraft(h, RecordSet()).header;
    m_startEntries = {m_ctx.model.get().MaskEdit1, m_ctx.model.get().MaskEdit2};
    m_baseBill.clear();
    m_baseStamp.clear();
    m_haveLast = false;
    if (m_origin == BillDraft::Origin::Edit) {
        m_baseBill = h.field(hf::MASTERBILLID).asString();
        try {
            m_baseStamp = billStamp(m_baseBill);
        } catch (const db::DbError& e) {
            // The editing goes on; only a restore of this draft will be refused, as it cannot
            // tell whether the stored bill changed.
            m_baseStamp = QStringLiteral("?");
            qCWarning(lcDraft).noquote() << "stored bill" << m_baseBill << "not read for its draft:" << e.message();
        }
    }
    valueChanged(-1, -1, ChangeOrigin::Code);
}

void BillDraftKeeper::billEnded()
{
    if (!m_offered || m_restoring)
        return;
    remove();
}

void BillDraftKeeper::linesChanged()
{
    if (!keeping())
        return;
    // The clerk's line is on the disk before the next key is read; a run of lines stored by one
    // command waits for the pace of the gathered writes.
    if (m_holds == 0 && (!m_hasEventLoop || !m_wroteSinceIdle || !paced()))
        write();
    else
        markDirty();
}

void BillDraftKeeper::entriesChanged() { valueChanged(-1, -1, ChangeOrigin::Code); }

void BillDraftKeeper::valueChanged(int, int, ChangeOrigin)
{
    if (!keeping())
        return;
    if (m_hasEventLoop)
        markDirty();
    else
        write();
}

bool BillDraftKeeper::paced() const
{
    return m_sinceWrite.isValid() && m_sinceWrite.nsecsElapsed() < kWaitPerWriteTime * m_lastWriteNs;
}

void BillDraftKeeper::markDirty()
{
    m_dirty = true;
    if (m_holds > 0 || m_flushTimer.isActive())
        return;
    const qint64 waitNs = m_sinceWrite.isValid() ? kWaitPerWriteTime * m_lastWriteNs - m_sinceWrite.nsecsElapsed() : 0;
    m_flushTimer.start(int(std::max<qint64>(0, waitNs / 1000000)));
}

BillDraftKeeper::Hold::~Hold()
{
    if (--m_keeper.m_holds == 0 && m_keeper.m_dirty && m_keeper.keeping())
        m_keeper.markDirty();
}

void BillDraftKeeper::idle()
{
    m_wroteSinceIdle = false;
    if (m_dirty && !m_flushTimer.isActive())
        flush();
}

void BillDraftKeeper::flush()
{
    if (m_dirty && m_holds == 0 && keeping())
        write();
}

void BillDraftKeeper::windowClosing(bool forHost)
{
    if (!m_offered || !m_ctx.header().isEditing())
        return;
    if (!forHost) {
        remove();
        return;
    }
    m_haveLast = false;  // the line being typed may have changed with no event telling
    write();
}

void BillDraftKeeper::write()
{
    m_flushTimer.stop();
    BillDraft d = captureDraft(m_ctx.header(), m_ctx.lines());
    d.origin = m_origin;
    d.baseBill = m_baseBill;
    d.baseStamp = m_baseStamp;
    d.clerk = m_ctx.settings.userid;
    d.window = m_window;
    d.billDateEntry = m_ctx.model.get().MaskEdit1;
    d.accountsDateEntry = m_ctx.model.get().MaskEdit2;
    m_dirty = false;
    if (nothingEntered(d)) {
        remove();
        return;
    }
    if (m_haveLast && sameContent(d, m_last))
        return;
    d.written = QDateTime::currentDateTimeUtc();
    QElapsedTimer took;
    took.start();
    try {
        const QString file = path();
        QDir().mkpath(QFileInfo(file).absolutePath());
        writeFileAtomically(file, draftToJson(d));
    } catch (const DraftError& e) {
        // Told once until a write succeeds again, and not from inside the event loop's idle
        // moment: the box waits for its turn.
        if (!std::exchange(m_failureShown, true)) {
            qCWarning(lcDraft).noquote() << e.text();
            QTimer::singleShot(0, this, [this, text = e.text()] { m_ctx.ui.warning(text); });
        }
        return;
    }
    m_lastWriteNs = took.nsecsElapsed();
    m_sinceWrite.start();
    m_wroteSinceIdle = true;
    m_failureShown = false;
    m_last = std::move(d);
    m_haveLast = true;
}

bool BillDraftKeeper::nothingEntered(const BillDraft& d) const
{
    // A bill just begun, or opened for editing and left as it was, is nothing to bring back.
    const RecordSet& lines = m_ctx.lines();
    const bool linesAsLoaded = m_origin == BillDraft::Origin::New
        ? d.lines.isEmpty()
        : !lines.isActive() || (lines.changeCount() == 0 && !lines.isEditing());
    return linesAsLoaded && d.header == m_startHeader &&
        QStringList{d.billDateEntry, d.accountsDateEntry} == m_startEntries;
}

void BillDraftKeeper::remove()
{
    m_flushTimer.stop();
    m_dirty = false;
    m_haveLast = false;
    const QString file = path();
    if (QFileInfo::exists(file) && !QFile::remove(file))
        qCWarning(lcDraft).noquote() << "draft" << file << "not removed";
}

QString BillDraftKeeper::billStamp(const QString& bill, QString* billDate)
{
    db::Connection& c = m_ctx.connections.conn1();
    QCryptographicHash digest(QCryptographicHash::Sha256);
    db::Statement h = c.prepare(kHeaderStatement);
    h.bind(QStringLiteral("MASTERBILLID"), bill);
    h.execute();
    if (!h.next())
        return {};
    addToDigest(digest, h);
    if (billDate)
        *billDate = h.value(QStringLiteral("BILL_DATE")).toString();
    h.close();
    db::Statement l = c.prepare(kLinesStatement);
    l.bind(QStringLiteral("MASTERBILLID"), bill);
    l.execute();
    int count = 0;
    while (l.next()) {
        ++count;
        addToDigest(digest, l);
    }
    return QStringLiteral("%1:%2").arg(count).arg(QString::fromLatin1(digest.result().toHex()));
}

// ---- at start-up ----

QString BillDraftKeeper::putAside(const QString& why)
{
    qCWarning(lcDraft).noquote() << "draft" << path() << "put aside:" << why;
    try {
        return keepAside(path(), QDateTime::currentDateTime());
    } catch (const DraftError& e) {
        m_ctx.ui.warning(e.text());
        return path();
    }
}

void BillDraftKeeper::offerRestore()
{
    m_offered = true;
    const QString file = path();
    if (!QFileInfo::exists(file))
        return;
    BillDraft d;
    try {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw DraftError(f.errorString());
        d = draftFromJson(f.readAll(), m_ctx.header(), m_ctx.lines());
    } catch (const DraftError& e) {
        const QString aside = putAside(e.text());
        m_ctx.ui.warning(
            QStringLiteral("單據草稿 %1 無法讀取，已另存為 %2 供管理人員查看。\n%3").arg(file, aside, e.text()));
        return;
    }
    const QString kind = d.origin == BillDraft::Origin::Edit ? QStringLiteral("修改中的單據 %1").arg(d.baseBill)
                                                             : QStringLiteral("新增中的單據");
    const QString date = d.billDateEntry.isEmpty() ? d.headerValue(hf::BILL_DATE).toString() : d.billDateEntry;
    const QString question =
        QStringLiteral("找到上次未存檔的%1（草稿時間 %2）：\n廠商：%3 %4\n日期：%5\n明細：%6 筆\n\n要還原這張單據嗎？")
            .arg(kind, d.written.toLocalTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")),
                 d.headerValue(hf::PROVIDER_ID).toString(), d.headerValue(hf::PROVIDER_NAME).toString(), date)
            .arg(restorableLines(d));
    if (!m_ctx.ui.confirm(question)) {
        const QString aside = putAside(QStringLiteral("the clerk did not restore it"));
        m_ctx.ui.information(QStringLiteral("單據草稿已另存為 %1。").arg(aside));
        return;
    }
    QString why;
    try {
        restore(d);
        return;
    } catch (const UiPortFailure&) {
        throw;
    } catch (const Abort&) {
        // Refused by a guard, which has said why.
    } catch (const DraftError& e) {
        why = e.text();
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    }
    {
        const Flag restoring(m_restoring);
        RecordSet& h = m_ctx.header();
        if (h.isEditing())
            h.cancel();
    }
    const QString aside = putAside(why.isEmpty() ? QStringLiteral("refused") : why);
    m_ctx.ui.warning((why.isEmpty() ? QString() : why + QLatin1Char('\n')) +
                     QStringLiteral("單據草稿未還原，已另存為 %1。").arg(aside));
}

void BillDraftKeeper::refuse(const QString& why) { throw DraftError(why); }

void BillDraftKeeper::restore(const BillDraft& d)
{
    RecordSet& h = m_ctx.header();
    {
        const Flag restoring(m_restoring);
        if (d.origin == BillDraft::Origin::Edit) {
            QString date;
            const QString now = billStamp(d.baseBill, &date);
            if (now.isEmpty())
                refuse(QStringLiteral("單據 %1 已不存在，草稿無法還原。").arg(d.baseBill));
            if (now != d.baseStamp)
                refuse(QStringLiteral("單據 %1 在草稿之後已被修改或存檔，草稿無法還原。").arg(d.baseBill));
            const QString month = date.left(7);
            if (!m_list.holdsMonth() || m_list.monthFilter() != month)
                m_list.showMonth(month);
            if (!h.locate(hf::MASTERBILLID, d.baseBill))
                refuse(QStringLiteral("單據 %1 不在單據清單中，草稿無法還原。").arg(d.baseBill));
            h.edit();
        } else {
            h.insert();
        }
        restoreHeader(d);
        restoreLines(d);
        m_ctx.model.update([&d](FormControls& m) {
            m.MaskEdit1 = d.billDateEntry;
            m.MaskEdit2 = d.accountsDateEntry;
        });
        m_origin = d.origin;
        m_baseBill = d.baseBill;
        m_baseStamp = d.baseStamp;
    }
    m_haveLast = false;
    write();
}

void BillDraftKeeper::restoreHeader(const BillDraft& d)
{
    RecordSet& h = m_ctx.header();
    const RulesSuspended quiet(h);
    for (const auto& [name, value] : d.header)
        if (d.origin == BillDraft::Origin::New || name.compare(hf::MASTERBILLID, Qt::CaseInsensitive) != 0)
            h.field(name).setValue(value);
}

void BillDraftKeeper::restoreLines(const BillDraft& d)
{
    RecordSet& l = m_ctx.lines();
    const RulesSuspended quiet(l);
    const ControlsOff off(l);
    // The stored lines make way for the draft's; a cancel brings them back.
    while (!l.isEmpty()) {
        l.last();
        l.deleteRecord();
    }
    std::vector<Field*> fields;
    for (const QString& name : d.lineFields)
        fields.push_back(&l.field(name));
    for (int r = 0; r < d.lines.size(); ++r) {
        if (emptyEditingLine(d, r))
            continue;
        l.append();
        for (size_t c = 0; c < fields.size(); ++c)
            fields[c]->setValue(d.lines[r].value(int(c)));
        l.post();
    }
    l.first();
}

}  // namespace tovra::bill
