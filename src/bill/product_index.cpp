/*
 * Answers whether a product code already stands on another line of the bill, from a hash of codes
 * to entry times instead of a walk over the lines. The events before an edit, delete or post note
 * the old values or the state, and the events after a post or delete use those notes to correct
 * the hash, so each pair must arrive in that order. A reset of the lines only marks the hash
 * stale; the next question, post or delete rebuilds it through ensure().
 */
#include "bill/product_index.h"

#include "bill/bill_fields.h"

namespace tovra::bill {

// ================================================================================================
// CheckSubIndex

void CheckSubIndex::clear()
{
    m_byCode.clear();
    m_size = 0;
}

void CheckSubIndex::rebuildFrom(RecordSet& lines)
{
    // Cleared before the checks, so closed lines or a missing column leave an empty index rather
    // than the old entries.
    clear();
    if (!lines.isActive())
        return;
    lines.recordCount();  // every row, also those a packet fetch has not brought yet
    const int code = lines.fieldIndex(lf::TEMPPRODID);
    const int key = lines.fieldIndex(lf::KEYINTIME);
    if (code < 0 || key < 0)
        return;
    // The current row shows unposted values while it is edited or inserted; -1 matches no row, so
    // otherwise all are taken.
    const int skip = lines.isEditing() ? lines.currentRow() : -1;
    const int rows = lines.rowCount();
    for (int row = 0; row < rows; ++row) {
        if (row == skip)
            continue;
        add(lines.valueAt(row, code).toString(), lines.valueAt(row, key).toString());
    }
}

void CheckSubIndex::add(const QString& code, const QString& keyInTime)
{
    if (code.isEmpty())
        return;  // a line without a product holds none
    m_byCode[code].append(keyInTime);
    ++m_size;
}

void CheckSubIndex::remove(const QString& code, const QString& keyInTime)
{
    auto byCode = m_byCode.find(code);
    if (byCode == m_byCode.end())
        return;
    const qsizetype at = byCode->indexOf(keyInTime);
    if (at < 0)
        return;
    byCode->removeAt(at);
    // An emptied list is erased, so the hash holds only codes that some line still has.
    if (byCode->isEmpty())
        m_byCode.erase(byCode);
    --m_size;
}

int CheckSubIndex::count(const QString& code) const
{
    const auto byCode = m_byCode.constFind(code);
    return byCode == m_byCode.constEnd() ? 0 : int(byCode->size());
}

bool CheckSubIndex::hasOtherLine(const QString& code, const QString& keyInTime) const
{
    return otherLine(code, keyInTime).has_value();
}

std::optional<QString> CheckSubIndex::otherLine(const QString& code, const QString& keyInTime) const
{
    const auto byCode = m_byCode.constFind(code);
    if (byCode == m_byCode.constEnd())
        return std::nullopt;
    // Usually one entry; more only when the bill already holds the product twice.
    for (const QString& key : *byCode)
        if (key != keyInTime)
            return key;
    return std::nullopt;
}

// ================================================================================================
// ProductIndex

ProductIndex::ProductIndex(RecordSet& lines, const BillSettings& settings)
    : m_lines(lines)
    , m_settings(settings)
    , m_code(lines.field(lf::TEMPPRODID))
    , m_key(lines.field(lf::KEYINTIME))
{
    m_lines.addObserver(this);
}

ProductIndex::~ProductIndex()
{
    // Lines destroyed first have cleared m_observing through recordSetDestroyed(), and must not be
    // called any more.
    if (m_observing)
        m_lines.removeObserver(this);
}

void ProductIndex::lineEditBegins()
{
    m_editCode = m_code.asString();
    m_editKey = m_key.asString();
}

void ProductIndex::lineDeleteBegins()
{
    m_deleteCode = m_code.asString();
    m_deleteKey = m_key.asString();
}

// Noted before the post, because the post ends the Insert state that linePosted() needs to know
// of.
void ProductIndex::linePostBegins() { m_postingNewLine = m_lines.state() == DataSetState::Insert; }

void ProductIndex::linePosted()
{
    if (!kept())
        return;
    if (m_stale) {
        ensure();  // taken from the lines as they now are, this one included
        return;
    }
    // A line stored as A and retyped to B gives up its entry under A before it is added under B; a
    // new line has no old entry to remove.
    if (!m_postingNewLine)
        m_index.remove(m_editCode, m_editKey);
    m_index.add(m_code.asString(), m_key.asString());
}

void ProductIndex::lineDeleted()
{
    if (!kept())
        return;
    // A deleted line no longer holds its product: it may be entered again at once.
    if (m_stale)
        ensure();
    else
        m_index.remove(m_deleteCode, m_deleteKey);
}

void ProductIndex::ensure()
{
    if (!kept()) {
        m_index.clear();
        // Left stale, so that turning a setting on later starts with a full rebuild.
        m_stale = true;
        return;
    }
    if (!m_stale)
        return;
    m_index.rebuildFrom(m_lines);
    if (m_lines.state() == DataSetState::Edit)
        m_index.add(m_editCode, m_editKey);  // the line being edited, as it is stored
    m_stale = false;
}

void ProductIndex::refresh()
{
    m_stale = true;
    ensure();
}

const CheckSubIndex& ProductIndex::checkSub()
{
    ensure();
    return m_index;
}

bool ProductIndex::isRepeatedProduct(const QString& code)
{
    if (!kept() || !m_lines.isActive())
        return false;
    ensure();
    // Without rows there is no current line to exclude, so an empty key is passed.
    const QString key = m_lines.isEmpty() ? QString() : m_key.asString();
    return m_index.hasOtherLine(code, key);
}

std::optional<QString> ProductIndex::repeatedLine(const QString& code)
{
    if (!m_settings.REPEAT_SCAN_ADDS || !m_lines.isActive())
        return std::nullopt;
    ensure();
    const QString key = m_lines.isEmpty() ? QString() : m_key.asString();
    return m_index.otherLine(code, key);
}

}  // namespace tovra::bill
