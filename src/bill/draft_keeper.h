#pragma once
// Keeps the draft of the bill being entered (bill_draft.h) in the host folder while the bill is new
// or being edited, so that a bill typed for an hour survives the program's end: a crash, a kill, a
// power cut, a session that logs out.
//
// When it is written: at once after each line the clerk stores or deletes; after header changes
// and the typed dates once the window has handled the clerk's key (a header rule that fills ten
// fields writes one draft, not ten). Lines stored many at a time (an import, the save's pass over
// the lines) are gathered and written together, as often as the writing takes no more than a
// fifth of the time: writing the whole bill after each of 10,000 imported lines would cost the
// square of the import. When it goes: a successful save, a cancel, a deletion, and the clerk's own
// close of the window that gives the bill up. When it stays: the host closing the window (its
// CloseForm, the host ending on a signal), with the line being typed; and whatever kills the
// process.
//
// At start-up the window offers a draft it finds back; Yes puts the bill back in the state it was
// in (new, or editing the stored bill it came from, refused when that stored bill changed since),
// No keeps the file aside for the administrator. A restored bill is only in memory: a draft never
// reaches the database by itself, only the clerk's F8 stores it.
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "bill/bill_context.h"
#include "bill/bill_draft.h"
#include "bill/bill_list.h"

namespace tovra::bill {

class BillDraftKeeper : public QObject, private RecordSetObserver {
public:
    // ctx and list must outlive this object; window is the window's component name.
    BillDraftKeeper(const BillContext& ctx, BillList& list, QString window);
    ~BillDraftKeeper() override;
    BillDraftKeeper(const BillDraftKeeper&) = delete;
    BillDraftKeeper& operator=(const BillDraftKeeper&) = delete;

    // The draft's file for the clerk of Corvane.ini; known once the window's start-up read it.
    QString path() const;

    // ---- what sets it off ----
    void billBegins();  // the header's after-insert and after-edit
    void billEnded();  // the header's after-post, after-cancel and after-delete
    void linesChanged();  // a line stored or deleted
    void entriesChanged();  // the form model (the typed dates) changed
    // The window closes: for the host (kept, with the line being typed) or by the clerk (a bill
    // still being edited was given up: removed).
    void windowClosing(bool forHost);
    // Writes what is waiting now; the window's idle moment does it by itself.
    void flush();

    // Nothing is written while F8 stores the bill: the save's pass over the lines would write
    // the whole bill once more just before its draft goes. A save that fails leaves what it
    // changed to be written afterwards.
    class Hold {
    public:
        explicit Hold(BillDraftKeeper& keeper) : m_keeper(keeper) { ++m_keeper.m_holds; }
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        BillDraftKeeper& m_keeper;
    };

    // ---- at start-up ----
    // After the start-up's month query: a draft of this clerk and window is offered back.
    void offerRestore();

private:
    void valueChanged(int row, int field, ChangeOrigin origin) override;
    bool keeping() const;
    bool paced() const;
    void markDirty();
    void write();
    bool nothingEntered(const BillDraft& draft) const;
    void remove();
    void idle();
    void restore(const BillDraft& draft);
    void restoreHeader(const BillDraft& draft);
    void restoreLines(const BillDraft& draft);
    QString putAside(const QString& why);
    [[noreturn]] void refuse(const QString& why);
    // What the stored bill is now: its line count and a digest of its header and lines; empty
    // when there is no such bill. Its date comes back through billDate.
    QString billStamp(const QString& bill, QString* billDate = nullptr);

    const BillContext& m_ctx;
    BillList& m_list;
    QString m_window;
    BillDraft::Origin m_origin = BillDraft::Origin::New;
    QString m_baseBill;
    QString m_baseStamp;
    // The header and the typed dates as the bill began: a draft of nothing else is not kept.
    QList<QPair<QString, QVariant>> m_startHeader;
    QStringList m_startEntries;
    bool m_offered = false;  // only after start-up: nothing is being entered before
    bool m_restoring = false;
    bool m_dirty = false;
    bool m_hasEventLoop = false;
    bool m_wroteSinceIdle = false;
    bool m_failureShown = false;
    // What the last write held, so that a change that changed nothing writes nothing.
    BillDraft m_last;
    bool m_haveLast = false;
    int m_holds = 0;
    QElapsedTimer m_sinceWrite;
    qint64 m_lastWriteNs = 0;
    QTimer m_flushTimer;
};

}  // namespace tovra::bill
