#pragma once
#include <QDialog>

#include "demo/terminal/terminal_file.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace tovra::demo {

// The reader's window: the clerk picks the terminal's export, sees what will be imported and
// which lines are refused, and writes temppdt.dat into the host folder or cancels.
//
// No Q_OBJECT: the library holding it is loaded and unloaded by the bill window around each
// call, and a class of its own in Qt's meta-object tables would outlive it there.
class TerminalDialog : public QDialog {
public:
    explicit TerminalDialog(const QString& hostFolder, QWidget* parent = nullptr);

    // Reads and shows the file; an unreadable file leaves nothing to import and says so.
    void loadFile(const QString& path);
    QString outputPath() const;  // <host folder>/temppdt.dat
    const TerminalFile& content() const { return m_content; }

    // Writes temppdt.dat, replacing it, and closes; a write that fails is shown and the
    // window stays open.
    void accept() override;

protected:
    // Enter in the file box reads the file and shows it, and goes no further.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void browse();
    void showContent(const QString& problem);

    QString m_hostFolder;
    TerminalFile m_content;
    QLineEdit* m_path = nullptr;
    QTableWidget* m_items = nullptr;
    QPlainTextEdit* m_issues = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_write = nullptr;
};

}  // namespace tovra::demo
