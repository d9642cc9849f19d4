#pragma once
// A table written to a spreadsheet file: CSV (UTF-8 with a byte-order mark, so that a
// spreadsheet opens the Chinese right) or an XLSX workbook (libxlsxwriter). Rows go out one by
// one as they are read, so a month of lines never sits in memory whole.
//
// Nothing appears at the path until finish() succeeded: the rows go to a hidden file beside
// it, which is renamed over the path at the end. A refused write (a full disk, no right to the
// folder, no such folder) throws ExportError saying so in the clerk's words, and leaves neither
// a half file nor the hidden one; a file that was at the path before stays as it was.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <stdexcept>

namespace tovra::bill {

enum class TableFormat { Csv, Xlsx };

// The format a file name asks for: ".csv" (in any case) is CSV, anything else a workbook.
TableFormat tableFormatOf(const QString& path);

// A write the file system refused; what() is the text for the clerk (UTF-8).
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString& text) : std::runtime_error(text.toStdString()) { }
    ~ExportError() override;
};

// The column of a table: its title, how wide a workbook shows it (in characters, 0 for the
// default), and for numbers the display format of the window ("#,#0.00"; empty for general).
struct TableColumn {
    QString title;
    int width = 0;
    QString numberFormat;
};

class TableFile {
public:
    // Opens the hidden file beside path; throws ExportError when the folder refuses it.
    // sheetName names the workbook's sheet (cut to what a workbook allows); CSV has none.
    static std::unique_ptr<TableFile> create(const QString& path, const QString& sheetName);
    // Without finish() the hidden file goes, and path stays as it was.
    virtual ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    // Column widths and number formats for the rows that follow (a workbook's; CSV has none).
    virtual void setColumns(const QList<TableColumn>& columns) = 0;
    // A row of titles, bold in a workbook.
    virtual void titleRow(const QStringList& titles) = 0;
    // A row of cells by column: a double or an integer is a number (in the column's format),
    // a null an empty cell, anything else its text.
    virtual void row(const QVariantList& values) = 0;
    // Writes what is left and puts the file at its path; throws ExportError when refused.
    virtual void finish() = 0;

    const QString& path() const { return m_path; }

protected:
    explicit TableFile(QString path) : m_path(std::move(path)) { }

private:
    QString m_path;
};

// The text of a refused write of path, for the error number the system gave.
QString refusedWriteText(const QString& path, int error);

}  // namespace tovra::bill
