/*
 * Builds the window in which the clerk picks a counting terminal's export, looks it over and turns
 * it into temppdt.dat. A path from the file dialog or the edit box ends in loadFile, which parses
 * the file into m_content. showContent then redraws the table, the issue list, the summary and the
 * import button from that member, and accept writes its items out. Display and output thus rest on
 * the same parse, so a change to m_content needs a showContent call after it.
 */
#include "demo/terminal/terminal_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/files/errors.h"
#include "platform/files/texts.h"

namespace tovra::demo {

TerminalDialog::TerminalDialog(const QString& hostFolder, QWidget* parent) : QDialog(parent), m_hostFolder(hostFolder)
{
    setWindowTitle(QStringLiteral("盤點機讀取"));
    auto* layout = new QVBoxLayout(this);

    auto* pick = new QHBoxLayout;
    pick->addWidget(new QLabel(QStringLiteral("盤點機檔案"), this));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("sourcePath"));
    pick->addWidget(m_path, 1);
    auto* browseButton = new QPushButton(QStringLiteral("選擇檔案..."), this);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    // Push buttons in a QDialog are auto-default, so without this an Enter pressed in the window
    // could open the file dialog.
    browseButton->setAutoDefault(false);
    pick->addWidget(browseButton);
    layout->addLayout(pick);

    m_items = new QTableWidget(0, 4, this);
    m_items->setObjectName(QStringLiteral("itemTable"));
    m_items->setHorizontalHeaderLabels(
        {QStringLiteral("行"), QStringLiteral("商品編號"), QStringLiteral("數量"), QStringLiteral("單位")});
    m_items->verticalHeader()->hide();
    m_items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_items->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(m_items, 3);

    layout->addWidget(new QLabel(QStringLiteral("無法匯入的行"), this));
    m_issues = new QPlainTextEdit(this);
    m_issues->setObjectName(QStringLiteral("issueList"));
    m_issues->setReadOnly(true);
    layout->addWidget(m_issues, 1);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    layout->addWidget(m_summary);

    auto* buttons = new QDialogButtonBox(this);
    m_write = buttons->addButton(QStringLiteral("匯入(&I)"), QDialogButtonBox::AcceptRole);
    m_write->setObjectName(QStringLiteral("writeButton"));
    // The import is pressed on purpose (Alt+I, or Space on the button), never by the Enter that
    // ends the file's name.
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(buttons);

    // The button box only emits signals; whether the window closes is decided in accept() below.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });
    // Covers a path that is typed and then left with Tab or the mouse, since eventFilter takes the
    // Enter key first.
    connect(m_path, &QLineEdit::editingFinished, this, [this] {
        if (!m_path->text().isEmpty())
            loadFile(m_path->text());
    });
    m_path->installEventFilter(this);
    // Puts the empty state on screen: no rows, the prompt to choose a file, the import button
    // disabled. It uses the table, issue list, summary and button, so it has to follow their
    // creation.
    showContent(QString());
    resize(560, 480);
}

QString TerminalDialog::outputPath() const { return QDir(m_hostFolder).filePath(QStringLiteral("temppdt.dat")); }

void TerminalDialog::browse()
{
    // The file dialog opens at the path already in the box, or in the host folder when there is
    // none. Cancelling it returns an empty string, and the content shown stays.
    const QString start = m_path->text().isEmpty() ? m_hostFolder : m_path->text();
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("選擇盤點機檔案"), start,
                                                      QStringLiteral("文字檔 (*.txt *.csv *.dat);;所有檔案 (*)"));
    if (!file.isEmpty())
        loadFile(file);
}

void TerminalDialog::loadFile(const QString& path)
{
    // Setting the text from code does not emit editingFinished, so this cannot call loadFile
    // again.
    m_path->setText(path);
    // Emptied before the file is opened, so that a failed open leaves no items of the previous
    // file to import.
    m_content = TerminalFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showContent(QStringLiteral("無法讀取 %1").arg(path));
        return;
    }
    m_content = parseTerminalFile(file.readAll());
    showContent(QString());
}

void TerminalDialog::showContent(const QString& problem)
{
    m_items->setRowCount(int(m_content.items.size()));
    for (int i = 0; i < m_content.items.size(); ++i) {
        const TerminalItem& item = m_content.items[i];
        const QStringList cells = {QString::number(item.line), item.code, files::floatToStr(item.quantity), item.unit};
        for (int c = 0; c < cells.size(); ++c)
            m_items->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    QStringList issues;
    // Message and text go in through one arg() call, so a "%3" inside the message is not taken for
    // a placeholder.
    for (const TerminalIssue& issue : m_content.issues)
        issues.append(QStringLiteral("第 %1 行：%2　%3").arg(issue.line).arg(issue.message, issue.text));
    m_issues->setPlainText(issues.join(QLatin1Char('\n')));
    // A read problem takes the place of the counts, which would both be 0 at that point.
    if (!problem.isEmpty())
        m_summary->setText(problem);
    else if (m_path->text().isEmpty())
        m_summary->setText(QStringLiteral("請選擇盤點機匯出的檔案。"));
    else
        m_summary->setText(
            QStringLiteral("可匯入 %1 筆，無法匯入 %2 行。").arg(m_content.items.size()).arg(m_content.issues.size()));
    // One good item is enough to import; refused lines do not block the others.
    m_write->setEnabled(!m_content.items.isEmpty());
}

bool TerminalDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The button box makes 匯入 the dialog's default once shown, so Enter in the file box would
    // import a file the clerk has not seen. Here Enter shows the file's lines and the focus goes
    // to them, where the clerk looks next.
    if (watched == m_path && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Enter is the one on the keypad. Returning true consumes the press, so neither the
        // line edit nor the dialog's default button sees it. With an empty box only the focus
        // moves.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!m_path->text().isEmpty())
                loadFile(m_path->text());
            m_items->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TerminalDialog::accept()
{
    // The disabled button is not the only guard: accept() is public and can be called without it.
    if (m_content.items.isEmpty())
        return;
    try {
        // QDialog::accept() closes the window, so it comes only after the write has returned.
        // Cancelling does not pass through here and leaves an existing temppdt.dat as it was.
        files::writeDataPacket(outputPath(), terminalDataPacket(m_content.items));
    } catch (const files::Error& e) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("無法寫入 %1：%2").arg(outputPath(), e.message()));
        return;
    }
    QDialog::accept();
}

}  // namespace tovra::demo
