// The window's side of browsing: the search buttons and menu items, the boxes the header display
// fills, the column titles that order the lines, and the hints over the line grid. Everything
// they show or do is decided by the bill's browsing logic; this only binds.
#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolTip>

#include "bill/bill_form.h"
#include "bill/ui/panels.h"
#include "platform/widgets/db_grid.h"

namespace tovra {

namespace {

// Mouse moves over the grid's cells ask for the hint of the current line and selected column.
class LineHintFilter : public QObject {
public:
    LineHintFilter(bill::BillForm& form, DbGrid& grid) : QObject(&grid), m_form(form), m_grid(grid) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove && watched == m_grid.viewport())
            moved(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return false;
    }

private:
    void moved(const QPoint& at)
    {
        const int field = m_grid.recordSetModel()->fieldOfColumn(m_grid.currentIndex().column());
        const QString column = field >= 0 ? m_grid.recordSet().fieldAt(field).name() : QString();
        const bill::BillBrowse::LineHint hint = m_form.browse().bsSkinDBGrid1MouseMove(column);
        if (!hint.shown) {
            if (!m_shown.isEmpty())
                QToolTip::hideText();
            m_shown.clear();
            return;
        }
        QString text = hint.text;
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // The same hint still on show is left alone: a move within a cell costs no redraw.
        if (text == m_shown && QToolTip::isVisible())
            return;
        m_shown = text;
        QToolTip::showText(at, text, m_grid.viewport(), {}, bill::BillBrowse::kHintHidePause);
    }

    bill::BillForm& m_form;
    DbGrid& m_grid;
    QString m_shown;
};

}  // namespace

void bindBrowsing(QWidget* window, bill::BillForm& form, DbGrid* grid, const CommandRunner& run)
{
    auto command = [&form](const QString& name) { return [&form, name] { form.command(name); }; };
    if (auto* b = window->findChild<QAbstractButton*>(QStringLiteral("SpeedButton3")))
        QObject::connect(b, &QAbstractButton::clicked, window, command(QStringLiteral("SpeedButton3")));
    for (const char* name : {"Action3", "N12", "N13", "N14"})
        if (auto* a = window->findChild<QAction*>(QString::fromLatin1(name)))
            QObject::connect(a, &QAction::triggered, window, command(QString::fromLatin1(name)));

    // The names beside the project and department codes; the voucher page shows its own.
    auto* project = window->findChild<QLineEdit*>(QStringLiteral("bsSkinEdit1"));
    auto* department = window->findChild<QLineEdit*>(QStringLiteral("bsSkinEdit2"));
    auto showDisplay = [&form, project, department] {
        const bill::BillForm::Model& m = form.model();
        for (auto [box, text] : {std::pair{project, &m.bsSkinEdit1}, std::pair{department, &m.bsSkinEdit2}})
            if (box && box->text() != *text)
                box->setText(*text);
    };
    QObject::connect(&form, &bill::BillForm::modelChanged, window, showDisplay);
    showDisplay();

    if (!grid)
        return;
    QHeaderView* titles = grid->horizontalHeader();
    titles->setSectionsClickable(true);
    QObject::connect(titles, &QHeaderView::sectionClicked, window, [grid, &form, run](int section) {
        const int field = grid->recordSetModel()->fieldOfColumn(section);
        if (field < 0)
            return;
        const QString name = grid->recordSet().fieldAt(field).name();
        run([&form, name] { form.browse().bsSkinDBGrid1TitleClick(name); });
    });
    grid->viewport()->setMouseTracking(true);
    grid->viewport()->installEventFilter(new LineHintFilter(form, *grid));
}

}  // namespace tovra
