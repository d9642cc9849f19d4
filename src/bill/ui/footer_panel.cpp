/*
 * Builds the strip at the bottom of the bill page and hands back the controls that the window
 * later reads or refreshes. buildFooterPanel makes one horizontal row and fills it from left to
 * right; buildTotals adds the grid of amounts to that row and sets two fields of the shared
 * result. Controls bound to a field work on the CDS_Instorage record set, while the unbound ones
 * pass the clerk's input to the form through signals. Those handlers hold the form by reference,
 * so the controls must go before the form does.
 */
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "bill/bill_form.h"
#include "bill/ui/panels.h"

namespace tovra {

namespace {

// The totals and the boxes beside them: the discount, the allowance, the accounts date, the
// second date entry and the provider's closing day.
void buildTotals(const PanelContext& ctx, QWidget* page, QBoxLayout* foot, FooterPanel& out)
{
    RecordSet& header = ctx.form.records().CDS_Instorage;
    // Captures by reference, which is sound only because the lambda is used while this function
    // runs; it must not be stored or connected to a signal.
    auto edit = [&](const QString& name, const QString& field, bool readOnly, int width) {
        return headerEdit(ctx, name, field, readOnly, width, page);
    };
    auto* totals = new QGridLayout;
    totals->setHorizontalSpacing(4);
    totals->setVerticalSpacing(3);
    // Takes two grid columns, the caption at col and the field at col + 1, so callers pass 0, 2 or
    // 4: column 4 puts its field in column 5. The field is returned so that a caller can change
    // what was set here.
    auto total = [&](int row, int col, const QString& labelName, const QString& text, const QString& name,
                     const QString& field, bool readOnly) {
        totals->addWidget(caption(labelName, text, page), row, col);
        auto* e = edit(name, field, readOnly, 9);
        e->setAlignment(Qt::AlignRight);
        totals->addWidget(e, row, col + 1);
        return e;
    };
    total(0, 0, QStringLiteral("bsSkinStdLabel13"), QStringLiteral("小計"), QStringLiteral("bsSkinDBEdit8"),
          QStringLiteral("TOTAL_AMT"), true);
    total(0, 2, QStringLiteral("bsSkinStdLabel14"), QStringLiteral("稅額"), QStringLiteral("bsSkinDBEdit9"),
          QStringLiteral("TOTAL_TAX"), true);
    total(0, 4, QStringLiteral("bsSkinStdLabel16"), QStringLiteral("總計"), QStringLiteral("bsSkinDBEdit10"),
          QStringLiteral("TOTAL_MONEY"), true);
    // An invoice number is an identifier, not an amount, so the right alignment set by total is
    // replaced.
    total(1, 4, QStringLiteral("bsSkinStdLabel17"), QStringLiteral("發票號碼"), QStringLiteral("bsSkinDBEdit11"),
          QStringLiteral("INVOICE_NUM"), false)
        ->setAlignment(Qt::AlignLeft);
    // Built by hand because two fields and the percent sign share the single grid cell at row 1,
    // column 1.
    totals->addWidget(caption(QStringLiteral("bsSkinStdLabel18"), QStringLiteral("折扣"), page), 1, 0);
    auto* discount = new QHBoxLayout;
    discount->setSpacing(2);
    auto* discountAmount = edit(QStringLiteral("bsSkinDBEdit12"), QStringLiteral("TOTAL_DISCOUNT"), true, 7);
    discountAmount->setAlignment(Qt::AlignRight);
    discount->addWidget(discountAmount, 1);
    auto* discountRate = edit(QStringLiteral("bsSkinDBEdit13"), QStringLiteral("IDISCOUNT"), false, 3);
    discountRate->setAlignment(Qt::AlignRight);
    discountRate->setMaximumWidth(chars(discountRate, 4));  // a percentage: the amount takes the room
    discount->addWidget(discountRate);
    discount->addWidget(caption(QStringLiteral("bsSkinStdLabel19"), QStringLiteral("%"), page));
    totals->addLayout(discount, 1, 1);
    total(1, 2, QStringLiteral("bsSkinStdLabel20"), QStringLiteral("應付"), QStringLiteral("bsSkinDBEdit14"),
          QStringLiteral("SURPLUS"), true);

    totals->addWidget(caption(QStringLiteral("bsSkinStdLabel21"), QStringLiteral("帳款"), page), 2, 0);
    auto* accounts = new QHBoxLayout;
    accounts->setSpacing(2);
    auto* date2 = new DbDateEdit(header, QStringLiteral("ACC_DATE"), ctx.run, page);
    date2->setObjectName(QStringLiteral("bsSkinDBDateEdit2"));
    date2->setFixedWidth(chars(date2, 10));
    accounts->addWidget(date2);
    accounts->addWidget(
        iconButton(QStringLiteral("SpeedButton5"), QStyle::SP_BrowserReload, QStringLiteral("日期異動"), page));
    totals->addLayout(accounts, 2, 1);
    total(2, 2, QStringLiteral("bsSkinStdLabel22"), QStringLiteral("折讓"), QStringLiteral("bsSkinDBEdit15"),
          QStringLiteral("TOTAL_DISCOUNT2"), false);
    total(2, 4, QStringLiteral("bsSkinStdLabel23"), QStringLiteral("免稅額"), QStringLiteral("bsSkinDBEdit16"),
          QStringLiteral("TFREE_AMT"), true);
    auto* entries = new QHBoxLayout;
    entries->setSpacing(4);
    out.MaskEdit2 = dateMask(QStringLiteral("MaskEdit2"), page);
    entries->addWidget(out.MaskEdit2);
    // Starts empty; the window's showModel writes the text.
    out.Label2 = caption(QStringLiteral("Label2"), QString(), page);
    // Of a fixed size: its day changes with the provider at every move through the bills, and a
    // label that may grow has the whole page laid out and painted again each time.
    out.Label2->setFixedSize(chars(out.Label2, 2), out.Label2->fontMetrics().height());
    entries->addWidget(out.Label2, 0, Qt::AlignVCenter);
    entries->addStretch(1);
    entries->addWidget(
        iconButton(QStringLiteral("SpeedButton6"), QStyle::SP_MediaStop, QStringLiteral("終止輸入欄"), page));
    // Spans columns 1 to 5, so this row does not widen column 1; the stretch inside keeps the
    // entries at the left.
    totals->addLayout(entries, 3, 1, 1, 5);
    foot->addLayout(totals, 5);
}

}  // namespace

// The returned pointers are not owned by the caller: the controls belong to the page through their
// Qt parents. ctx.window serves as the context of the signal connections, so they end with the
// window.
FooterPanel buildFooterPanel(const PanelContext& ctx, QWidget* page, QBoxLayout* layout)
{
    FooterPanel out;
    bill::BillForm& form = ctx.form;
    QWidget* window = ctx.window;
    RecordSet& header = form.records().CDS_Instorage;

    auto* foot = new QHBoxLayout;
    foot->setSpacing(6);
    auto* noteBox = new QVBoxLayout;
    noteBox->setSpacing(2);
    noteBox->addWidget(caption(QStringLiteral("bsSkinStdLabel12"), QStringLiteral("備註"), page));
    out.bsSkinDBMemo1 = new DbMemo(header, QStringLiteral("NOTE"), ctx.run, page);
    out.bsSkinDBMemo1->setObjectName(QStringLiteral("bsSkinDBMemo1"));
    // Narrow at the least, wide when there is room: the footer must fit a 1024-pixel screen.
    out.bsSkinDBMemo1->setMinimumWidth(chars(out.bsSkinDBMemo1, 8));
    // Four text lines and 12 pixels for the rest: a font height of 16 gives 4 * 16 + 12 = 76
    // pixels.
    out.bsSkinDBMemo1->setFixedHeight(out.bsSkinDBMemo1->fontMetrics().height() * 4 + 12);
    noteBox->addWidget(out.bsSkinDBMemo1);
    foot->addLayout(noteBox, 2);

    // Must run before the connection at the end of this function, which needs the MaskEdit2
    // created there.
    buildTotals(ctx, page, foot, out);

    auto* codeGroup = new QGroupBox(QStringLiteral("代號"), page);
    codeGroup->setObjectName(QStringLiteral("bsSkinRadioGroup1"));
    auto* codeLayout = new QGridLayout(codeGroup);
    codeLayout->setContentsMargins(6, 2, 6, 2);
    codeLayout->setVerticalSpacing(0);
    out.bsSkinRadioGroup1 = new QButtonGroup(codeGroup);
    const QStringList codes{QStringLiteral("商品編號"), QStringLiteral("第二代碼"), QStringLiteral("國際條碼"),
                            QStringLiteral("不分碼")};
    for (int i = 0; i < codes.size(); ++i) {
        auto* b = new QRadioButton(codes[i], codeGroup);
        // The id is the position in codes. setPidClass receives it, and showModel looks the button
        // up by the same number, so reordering the captions changes what a stored choice means.
        out.bsSkinRadioGroup1->addButton(b, i);
        // Fills column by column, two rows each: 0 goes to (0,0), 1 to (1,0), 2 to (0,1) and 3 to
        // (1,1).
        codeLayout->addWidget(b, i % 2, i / 2);
    }
    // A click is reported, but setChecked is not, so showModel can set the choice without calling
    // the form back.
    QObject::connect(out.bsSkinRadioGroup1, &QButtonGroup::idClicked, window,
                     [&form](int id) { form.setPidClass(id); });
    // A scanner's barcodes match only under 國際條碼 or 不分碼: Alt+K takes the keyboard to the
    // choice (the arrows then choose), for a clerk without a mouse.
    auto* toCodeKind = new QAction(codeGroup);
    toCodeKind->setObjectName(QStringLiteral("CodeKindFocus"));
    toCodeKind->setShortcut(QKeySequence(Qt::ALT | Qt::Key_K));
    toCodeKind->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut needs a widget to act on. On the window it works while the focus is anywhere
    // inside it; on the group it would work only once the focus was already there.
    window->addAction(toCodeKind);
    // A copy of the pointer for the handler, since out is a local that is gone when the key is
    // pressed.
    QButtonGroup* kinds = out.bsSkinRadioGroup1;
    QObject::connect(toCodeKind, &QAction::triggered, codeGroup, [kinds] {
        // With nothing checked, the first button takes the focus. Focus alone checks nothing, so
        // the form is not told of a change.
        QAbstractButton* b = kinds->checkedButton() ? kinds->checkedButton() : kinds->button(0);
        if (b)
            b->setFocus(Qt::ShortcutFocusReason);
    });
    codeGroup->setToolTip(QStringLiteral("Alt+K"));
    foot->addWidget(codeGroup);

    // Captions and stored values pair up by position, the first caption with "0" and the last with
    // "3"; change both lists together.
    auto* priceFlag = new DbRadioGroup(
        header, QStringLiteral("PRICE_FLAG"), ctx.run, QStringLiteral("價格取用"),
        {QStringLiteral("標準成本"), QStringLiteral("歷史進價"), QStringLiteral("參考折扣"),
         QStringLiteral("最低進價")},
        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, 2, page);
    priceFlag->setObjectName(QStringLiteral("bsSkinDBRadioGroup3"));
    foot->addWidget(priceFlag);

    auto* side = new QVBoxLayout;
    side->setSpacing(3);
    out.CheckBox1 = new QCheckBox(QStringLiteral("會計系統連結"), page);
    out.CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Only the state until the first showModel, which sets the box from the model.
    out.CheckBox1->setChecked(true);
    QObject::connect(out.CheckBox1, &QCheckBox::clicked, window, [&form](bool on) { form.setCheckBox1(on); });
    side->addWidget(out.CheckBox1);
    out.bsSkinComboBox1 = new QComboBox(page);
    out.bsSkinComboBox1->setObjectName(QStringLiteral("bsSkinComboBox1"));
    // activated fires for the clerk's choice only. With currentIndexChanged, the clear and refill
    // in showModel would report indexes nobody chose.
    QObject::connect(out.bsSkinComboBox1, &QComboBox::activated, window,
                     [&form](int index) { form.setSubgridIndex(index); });
    side->addWidget(out.bsSkinComboBox1);
    side->addStretch(1);
    foot->addLayout(side);
    layout->addLayout(foot);

    // textEdited leaves out setText, so the text that showModel writes does not come back to the
    // form as typing.
    QObject::connect(out.MaskEdit2, &QLineEdit::textEdited, window,
                     [&form](const QString& t) { form.setMaskEdit2(t); });
    return out;
}

}  // namespace tovra
