/*
 * Searches the purchase history for a product code, if wished for one provider only, and lists the
 * rows in a read-only grid. The code box and the check box write to PurchaseHistory as they
 * change, so search() just starts the logic with what it already holds. The grid is bound once to
 * the logic's result set, and the column widths are set again after each search. The window is
 * modal and returns nothing to its opener.
 */
#include "dialogs/ui/purchase_history_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/base/command.h"
#include "platform/widgets/db_grid.h"

namespace tovra::dialogs {

// m_qtUi, m_ui and m_logic are built in this order, as each uses the one before. A Ui given by the
// caller is held by reference and must outlive the window.
TFormStoryIn::TFormStoryIn(db::Connection& conn, const PurchaseHistoryRequest& request, Ui* ui, QWidget* parent)
    : QDialog(parent)
    , m_qtUi(this)
    , m_ui(ui ? *ui : m_qtUi)
    , m_logic(conn, m_ui, request)
{
    setObjectName(QStringLiteral("FormStoryIn"));
    setWindowTitle(QStringLiteral("FormStoryIn"));

    auto* providerCaption = new QLabel(QStringLiteral("廠商代號"), this);
    providerCaption->setObjectName(QStringLiteral("bsSkinStdLabel1"));
    auto* edit1 = new QLineEdit(m_logic.providerId(), this);
    edit1->setObjectName(QStringLiteral("Edit1"));
    edit1->setReadOnly(true);
    // The provider can be clicked to select and copy its text, but the tab key passes it by.
    edit1->setFocusPolicy(Qt::ClickFocus);
    auto* edit2 = new QLineEdit(m_logic.providerName(), this);
    edit2->setObjectName(QStringLiteral("Edit2"));
    edit2->setReadOnly(true);
    edit2->setFocusPolicy(Qt::ClickFocus);
    // The name box takes the window's background colour, so that it looks like a caption and not
    // like an input.
    QPalette shaded = edit2->palette();
    shaded.setColor(QPalette::Base, shaded.color(QPalette::Window));
    edit2->setPalette(shaded);

    auto* codeCaption = new QLabel(QStringLiteral("品號條碼"), this);
    codeCaption->setObjectName(QStringLiteral("bsSkinStdLabel2"));
    auto* edit3 = new QLineEdit(m_logic.code(), this);
    edit3->setObjectName(QStringLiteral("Edit3"));
    codeCaption->setBuddy(edit3);
    // textChanged also reports texts set by code, so the logic follows those as well as typing.
    // The starting text was set before the connection and is not sent back.
    connect(edit3, &QLineEdit::textChanged, this, [this](const QString& text) { m_logic.setCode(text); });

    auto* restrict = new QCheckBox(QStringLiteral("限定廠商"), this);
    restrict->setObjectName(QStringLiteral("bsSkinCheckRadioBox1"));
    // Set before the connection below, so showing the starting value does not call the logic.
    restrict->setChecked(m_logic.restrictToProvider());
    connect(restrict, &QCheckBox::toggled, this, [this](bool on) { m_logic.setRestrictToProvider(on); });

    auto* searchButton = new QPushButton(QStringLiteral("查詢"), this);
    searchButton->setObjectName(QStringLiteral("bsSkinButton1"));
    // A scanned code ends with Enter: it searches as the button does.
    searchButton->setDefault(true);
    connect(searchButton, &QPushButton::clicked, this, &TFormStoryIn::search);
    auto* closeButton = new QPushButton(QStringLiteral("離開"), this);
    closeButton->setObjectName(QStringLiteral("bsSkinButton2"));
    // An auto-default button takes over the default role while it has the focus; switched off,
    // that role stays with the search button.
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // The grid gets its fields in the order of PurchaseHistory::columns(). sizeColumns() counts on
    // this when it uses a position in that list as the grid column.
    QStringList fields;
    for (const PurchaseHistoryColumn& c : PurchaseHistory::columns())
        fields << c.field;
    m_grid = new DbGrid(
        m_logic.result(), fields, [this](const std::function<void()>& f) { return runCommand(m_ui, f); }, this);
    m_grid->setObjectName(QStringLiteral("bsSkinDBGrid1"));
    m_grid->setReadOnlyColumns(fields);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    sizeColumns();

    auto* top = new QHBoxLayout;
    top->addWidget(providerCaption);
    top->addWidget(edit1);
    top->addWidget(edit2, 1);
    top->addWidget(codeCaption);
    top->addWidget(edit3);
    top->addWidget(restrict);
    top->addWidget(searchButton);
    top->addWidget(closeButton);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(m_grid, 1);
    resize(1000, 400);

    // The chain starts at the code box, where the focus is put as well, and ends in the grid.
    setTabOrder(edit3, restrict);
    setTabOrder(restrict, searchButton);
    setTabOrder(searchButton, closeButton);
    setTabOrder(closeButton, m_grid);
    edit3->setFocus();
}

void TFormStoryIn::open(QWidget* parent, db::Connection& conn, const PurchaseHistoryRequest& request, Ui* ui)
{
    TFormStoryIn dialog(conn, request, ui, parent);
    dialog.exec();
}

void TFormStoryIn::search()
{
    // The answer is not used: after a failed search the error has been handled by runCommand and
    // the columns are simply sized again.
    runCommand(m_ui, [this] { m_logic.search(); });
    sizeColumns();
}

// A width above 0 is taken as pixels, so 80 makes the column 80 pixels wide. With 0 or less the
// column is fitted to its contents, which is why search() has to call this again once the rows
// have changed.
void TFormStoryIn::sizeColumns()
{
    const QList<PurchaseHistoryColumn>& columns = PurchaseHistory::columns();
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].width > 0)
            m_grid->setColumnWidth(c, columns[c].width);
        else
            m_grid->resizeColumnToContents(c);
    }
}

}  // namespace tovra::dialogs
