/*
 * Helpers that set up a Qt combo box and build its drop-down table, keeping no state of their own.
 */
#include "platform/widgets/combo_list.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableView>

namespace tovra {

void letClerkType(QComboBox& combo)
{
    combo.setEditable(true);
    combo.setInsertPolicy(QComboBox::NoInsert);
    combo.setCompleter(nullptr);
}

void showComboText(QComboBox& combo, const QString& text)
{
    // findText gives -1 for a text the list lacks, and index -1 picks nothing. Changing the index
    // also rewrites an editable box, so the text is set after it.
    combo.setCurrentIndex(combo.findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    if (combo.isEditable())
        combo.setEditText(text);
}

QTableView* makeListView(QWidget* owner)
{
    auto* view = new QTableView(owner);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setHighlightSections(false);
    view->setShowGrid(false);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    return view;
}

}  // namespace tovra
