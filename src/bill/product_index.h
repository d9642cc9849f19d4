#pragma once
// The index of posted products that the repeated-product check asks: which lines hold a product
// code. Kept up to date per posted and deleted line, so that the check never walks the lines
// while a clerk types (a 10,000-line bill would otherwise cost a walk per line).
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "bill/bill_settings.h"
#include "platform/recordset/record_set.h"

namespace tovra::bill {

// The posted lines by product code (TEMPPRODID) and entry time (KEYINTIME), for the check that a
// product appears on a bill only once. Holds stored lines only: a line being inserted is not in
// it, a line being edited is in it with its values as stored.
class CheckSubIndex {
public:
    void clear();
    // Every stored row of lines; a row being inserted is left out and a row being edited too
    // (the caller adds that one as it was stored).
    void rebuildFrom(RecordSet& lines);
    void add(const QString& code, const QString& keyInTime);
    // Removes one line of that code and entry time; nothing when there is none.
    void remove(const QString& code, const QString& keyInTime);

    // Lines holding the code.
    int count(const QString& code) const;
    // A line other than the one entered at keyInTime holds the code. A line finds itself by its
    // entry time, so retyping a line's own code passes.
    bool hasOtherLine(const QString& code, const QString& keyInTime) const;
    // The entry time of the first such other line.
    std::optional<QString> otherLine(const QString& code, const QString& keyInTime) const;
    int size() const { return m_size; }

private:
    // code -> the entry time of each line holding it; usually one. An entry time is meant to be
    // unique, but two lines made in the same millisecond must not make one disappear when the
    // other goes, so a time may be listed twice.
    QHash<QString, QList<QString>> m_byCode;
    int m_size = 0;
};

// The index kept beside the lines of one bill window, only while INPDLINE = 1 or a repeated
// scan adds to its line (REPEAT_SCAN_ADDS). The line events
// tell it of each edit, post and delete; resets of the lines (open, close, cancelUpdates,
// enableControls) replace rows without per-row events, so the index is then taken again on its
// next use.
class ProductIndex : private RecordSetObserver {
public:
    // lines and settings must outlive this object; settings are read each time.
    ProductIndex(RecordSet& lines, const BillSettings& settings);
    ~ProductIndex() override;
    ProductIndex(const ProductIndex&) = delete;
    ProductIndex& operator=(const ProductIndex&) = delete;

    // ---- from the line events ----
    void lineEditBegins();  // before edit: the line as stored, so that its post can replace it
    void lineDeleteBegins();  // before delete: the line that goes
    void linePostBegins();  // before post: whether a new line is being stored
    void linePosted();  // after post
    void lineDeleted();  // after delete

    // Only with INPDLINE = 1: another posted line than the current one holds the code.
    bool isRepeatedProduct(const QString& code);
    // With REPEAT_SCAN_ADDS: the entry time of another stored line holding the code.
    std::optional<QString> repeatedLine(const QString& code);
    // Takes the index again from every stored line (after the lines were loaded).
    void refresh();
    // The index, brought up to date.
    const CheckSubIndex& checkSub();

private:
    void resetDone() override { m_stale = true; }
    void recordSetDestroyed() override { m_observing = false; }

    bool kept() const { return m_settings.INPDLINE == 1 || m_settings.REPEAT_SCAN_ADDS; }
    void ensure();

    RecordSet& m_lines;
    const BillSettings& m_settings;
    Field& m_code;  // TEMPPRODID
    Field& m_key;  // KEYINTIME
    bool m_observing = true;

    CheckSubIndex m_index;
    bool m_stale = true;
    // The line being edited as it was stored, taken when its edit began.
    QString m_editCode;
    QString m_editKey;
    bool m_postingNewLine = false;
    QString m_deleteCode;
    QString m_deleteKey;
};

}  // namespace tovra::bill
