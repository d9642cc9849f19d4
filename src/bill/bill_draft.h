#pragma once
// A bill being entered, kept on disk so that a crash, a power cut or a session that ends does not
// take it along: what it holds, its text form, and how the file is written and put aside.
//
// The text form is JSON with a format name and a version. Values are kept by field name, so a
// field added to the records later reads as null from an older draft; a draft whose values do not
// fit the fields they name is refused whole, never half restored. The file is replaced
// atomically (a temporary file beside it, flushed to disk, renamed over it, the folder flushed
// too), so that whoever reads it finds the old draft or the new one, never a mix.
//
// Nothing here reaches the database or the screen.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

#include "platform/recordset/record_set.h"

namespace tovra::bill {

// A draft that cannot be read or written; the text says why, in the clerk's language.
class DraftError : public std::runtime_error {
public:
    explicit DraftError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) { }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

struct BillDraft {
    static constexpr int kVersion = 1;

    // A new bill, or a stored bill being edited.
    enum class Origin { New, Edit };
    Origin origin = Origin::New;
    QString clerk;  // Corvane.ini's userid
    QString window;  // the window's component name
    QDateTime written;  // UTC
    // For an edited bill: its number and what the stored bill looked like when the editing began
    // (billStamp), so that a restore can tell whether someone saved over it since.
    QString baseBill;
    QString baseStamp;
    // The typed bill date and accounts date, which reach the header only at the save.
    QString billDateEntry;
    QString accountsDateEntry;
    // Every stored field of the header by name; the lines as rows of lineFields.
    QList<QPair<QString, QVariant>> header;
    QStringList lineFields;
    QList<QVariantList> lines;
    // The row that was being typed (not yet stored) when the draft was taken, or -1.
    int editingLine = -1;

    QVariant headerValue(const QString& field) const;
    QVariant lineValue(int row, const QString& field) const;
};

// The header's current record and every line (the one being typed with what it holds so far).
BillDraft captureDraft(const RecordSet& header, const RecordSet& lines);

QByteArray draftToJson(const BillDraft& draft);
// Reads a draft and checks each value against the field it names in header or lines: text for a
// text field, a number for a number field, or null. Throws DraftError.
BillDraft draftFromJson(const QByteArray& json, const RecordSet& header, const RecordSet& lines);

// The draft's file name for a clerk and a window, without a folder: "<clerk>-<window>.json". A
// clerk id may hold any character; what is not a plain letter or digit is written as _XX (its
// UTF-8 bytes in hex), so that no id reaches outside the folder and two ids never share a file.
QString draftFileName(const QString& clerk, const QString& window);

// Replaces path by data as described above; the folder must exist. Throws DraftError, leaving
// what was at path as it was.
void writeFileAtomically(const QString& path, const QByteArray& data);

// Renames path to "<path>.kept-<yyyyMMdd-hhmmss>" (with a count when that exists) for the
// administrator, and returns the new path. Throws DraftError.
QString keepAside(const QString& path, const QDateTime& now);

}  // namespace tovra::bill
