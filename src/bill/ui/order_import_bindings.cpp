#include "bill/ui/order_import_bindings.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <functional>

#include "bill/bill_form.h"
#include "platform/widgets/db_controls.h"

namespace tovra {

namespace {

// Hands a widget's events of one kind to a function, leaving them to the widget as well.
class EventTap : public QObject {
public:
    EventTap(QObject* parent, std::function<void(QObject*, QEvent*)> tap) : QObject(parent), m_tap(std::move(tap)) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        m_tap(watched, event);
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> m_tap;
};

// The figures beside each order, as further columns of the list: the box's text and the order
// picked are the first column's, so they stay the order number.
void showFigures(DbComboBox* source, const QList<QStringList>& figures)
{
    auto* items = qobject_cast<QStandardItemModel*>(source->model());
    if (!items)
        return;
    const QStandardItem* first = items->horizontalHeaderItem(0);
    const QString caption = first ? first->text() : QString();
    items->setHorizontalHeaderLabels({caption, QStringLiteral("訂購"), QStringLiteral("已收"), QStringLiteral("未收")});
    for (int r = 0; r < items->rowCount(); ++r) {
        for (int c = 0; c < 3; ++c) {
            auto* item = new QStandardItem(r < figures.size() ? figures[r].value(c) : QString());
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items->setItem(r, c + 1, item);
        }
    }
}

// The list made when it first drops down is as wide as its figures.
void fitList(DbComboBox* source)
{
    if (auto* view = qobject_cast<QTableView*>(source->view())) {
        view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        view->horizontalHeader()->setStretchLastSection(false);
    }
}

}  // namespace

void bindOrderImport(bill::BillForm& form, QWidget* window, DbLookupCombo* provider, DbComboBox* source)
{
    QPointer<QWidget> guard(window);
    auto* tap = new EventTap(provider, [&form, guard, provider](QObject*, QEvent* e) {
        if (e->type() == QEvent::MouseButtonDblClick) {
            QTimer::singleShot(0, guard, [&form] { form.command(QStringLiteral("wwDBLookupCombo1DblClick")); });
        } else if (e->type() == QEvent::FocusOut) {
            // Not for the combo's own list dropping down; queued, so that the combo has handed
            // over the typed provider first.
            if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason || provider->hasFocus())
                return;
            QTimer::singleShot(0, guard, [&form] { form.command(QStringLiteral("wwDBLookupCombo1Exit")); });
        }
    });
    provider->installEventFilter(tap);
    if (QLineEdit* edit = provider->lineEdit())
        edit->installEventFilter(tap);

    auto shown = std::make_shared<int>(form.model().bsSkinDBComboBox2DropDowns);
    auto figures = std::make_shared<QList<QStringList>>(form.model().bsSkinDBComboBox2Figures);
    QObject::connect(&form, &bill::BillForm::modelChanged, source, [&form, source, shown, figures] {
        const bill::BillForm::Model& m = form.model();
        if (source->items() != m.bsSkinDBComboBox2 || *figures != m.bsSkinDBComboBox2Figures) {
            source->setItems(m.bsSkinDBComboBox2);
            *figures = m.bsSkinDBComboBox2Figures;
            showFigures(source, *figures);
            fitList(source);
        }
        if (m.bsSkinDBComboBox2DropDowns != *shown) {
            *shown = m.bsSkinDBComboBox2DropDowns;
            // Only while the box still has the keyboard the offer gave it: a clerk who has moved
            // on (a scanner already typing into the lines) keeps the keys there.
            QTimer::singleShot(0, source, [source] {
                if (source->isVisible() && source->hasFocus() && source->count() > 0) {
                    source->showPopup();
                    fitList(source);
                }
            });
        }
    });
    source->setItems(form.model().bsSkinDBComboBox2);
    showFigures(source, *figures);
}

}  // namespace tovra
