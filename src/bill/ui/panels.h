#pragma once
// The panels of the bill window, each built by its own file: the record toolbar and the top
// panel (top_panel.cpp), the header of the basic page (header_panel.cpp), the line grid and its
// menus (lines_panel.cpp), the footer (footer_panel.cpp) and the voucher page (voucher_page.cpp).
// A builder makes its controls with their component names, binds them to fields or to the form,
// and hands back the controls the window shows the form model in or chains its handlers to.
#include <QList>
#include <QPair>

#include "bill/ui/controls.h"
#include "forms/base/toolbar.h"

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;

namespace tovra {

class DbComboBox;
class DbGrid;
class DbMemo;

// ---- top_panel.cpp
// bsSkinToolBar1 with the record buttons; the window connects their clicks.
QList<QPair<ToolButton, QToolButton*>> buildToolbar(const PanelContext& ctx, QBoxLayout* row);
// bsSkinPanel1: the month menu (through the command table), the month filter label, the query
// menu and the purchase class. Returns the month filter label bsSkinStdLabel15.
QLabel* buildTopPanel(const PanelContext& ctx, QBoxLayout* row);

// ---- header_panel.cpp
struct HeaderPanel {
    QLineEdit* MaskEdit1 = nullptr;
    DbComboBox* bsSkinDBComboBox1 = nullptr;  // the stock locations
    QAbstractButton* bsSkinButton1 = nullptr;  // "盤點機讀取"
    QAbstractButton* bsSkinButton2 = nullptr;  // "單據覆製"
    QGroupBox* bsSkinGroupBox1 = nullptr;  // "指定寄貨": checked only for the arrival mode "指寄"
    QLineEdit* bsSkinEdit1 = nullptr;  // the project's name
    QLabel* bsSkinStdLabel3 = nullptr;  // "廠商編號": a double click opens the provider module
};
// The header boxes, in screen order (which is also the keyboard's order), and the radio groups
// below them.
HeaderPanel buildHeaderPanel(const PanelContext& ctx, QWidget* page, QBoxLayout* layout);

// ---- lines_panel.cpp
struct LinesPanel {
    DbGrid* bsSkinDBGrid1 = nullptr;
    QMenu* PopupUnit = nullptr;  // shown at the mouse by the grid's unit button
};
LinesPanel buildLinesPanel(const PanelContext& ctx, QWidget* page, QBoxLayout* layout);

// ---- footer_panel.cpp
struct FooterPanel {
    DbMemo* bsSkinDBMemo1 = nullptr;
    QLineEdit* MaskEdit2 = nullptr;
    QLabel* Label2 = nullptr;
    QButtonGroup* bsSkinRadioGroup1 = nullptr;  // "代號"
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* bsSkinComboBox1 = nullptr;
};
FooterPanel buildFooterPanel(const PanelContext& ctx, QWidget* page, QBoxLayout* layout);

// ---- voucher_page.cpp
// The page "傳票資料" (TabSheet3); its four boxes, ED_SourceID … ED_SourceDate, and their captions
// are made when it is first shown, and then show the form's voucher values.
QWidget* buildVoucherPage(bill::BillForm& form);

// ---- hints.cpp
// The search buttons and menu items, the header display's boxes beside the header's codes, the
// line grid's titles and its hints, bound once the window's controls and actions exist.
void bindBrowsing(QWidget* window, bill::BillForm& form, DbGrid* grid, const CommandRunner& run);

}  // namespace tovra
