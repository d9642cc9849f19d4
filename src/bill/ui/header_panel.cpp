/*
 * Lays out the top of the bill page: a three-row grid of captioned controls, then a row with two
 * radio groups and the ship-to box. Controls given a field name work on the form's CDS_Instorage
 * record set, while the lookup combos also get a list of their own from the setups built first.
 * The provider combo and the source combo must both exist before the order import is bound to
 * them. Widgets leave here by two ways: some through the returned HeaderPanel, others by object
 * name, which is how bindBrowsing finds the search button and the two name boxes. Changing an
 * object name therefore changes behaviour.
 */
#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "bill/bill_form.h"
#include "bill/ui/order_import_bindings.h"
#include "bill/ui/panels.h"

namespace tovra {

namespace {

// Providers, purchasing staff and departments: each the header's code over one lookup list.
LookupComboSetup providerCombo(bill::BillForm& f)
{
    // The key field is also the first list column, so the clerk sees the code beside its name. The
    // drop-down handler is a plain member pointer, tied to no form yet; calling it takes a
    // BillForm object.
    return {"wwDBLookupCombo1",
            "PROVIDER_ID",
            f.CDS_Provider,
            {{QStringLiteral("PROVIDER_ID"), 10, QStringLiteral("廠商代號")},
             {QStringLiteral("PROVIDER_NAME"), 50, QStringLiteral("廠商名稱")}},
            &bill::BillForm::wwDBLookupCombo1BeforeDropDown,
            11};
}

// The digits in the combo names do not follow the layout: combo 3 is the staff list in the second
// row and combo 2 the department list in the third. Keep name, record set and handler together
// when copying one of these setups.
LookupComboSetup employeeCombo(bill::BillForm& f)
{
    return {"wwDBLookupCombo3",
            "EMPLOYEE_ID",
            f.CDS_Employee,
            {{QStringLiteral("EMPLOYEE_ID"), 10, QStringLiteral("人員代號")},
             {QStringLiteral("EMPLOYEE_NAME"), 20, QStringLiteral("人員姓名")}},
            &bill::BillForm::wwDBLookupCombo3BeforeDropDown,
            9};
}

// Same pattern as the two setups above, over CDS_AccDep. The name for the chosen code appears in
// bsSkinEdit2, which bindBrowsing fills from the form's model.
LookupComboSetup departmentCombo(bill::BillForm& f)
{
    return {"wwDBLookupCombo2",
            "DEP_NO",
            f.CDS_AccDep,
            {{QStringLiteral("DEP_NO"), 10, QStringLiteral("部門代號")},
             {QStringLiteral("DEP_NAME"), 20, QStringLiteral("部門名稱")}},
            &bill::BillForm::wwDBLookupCombo2BeforeDropDown,
            9};
}

// A name shown beside a code, filled by the code's rule; never typed into.
QLineEdit* nameBox(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // Read-only stops typing but not setText, which is how the name gets in.
    e->setReadOnly(true);
    // Tab passes the box by, yet a click still puts the cursor in it, so the name can be selected
    // and copied.
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

// The radio groups and the ship-to boxes below the header boxes; returns the ship-to group.
QGroupBox* buildOptions(const PanelContext& ctx, QWidget* page, QBoxLayout* layout)
{
    RecordSet& header = ctx.form.records().CDS_Instorage;
    auto* options = new QHBoxLayout;
    options->setSpacing(6);
    // The two lists go by position, the shown text first and the field's value second. Here both
    // hold the same words, so rewording a caption alone leaves the stored value as it is.
    auto* delivery = new DbRadioGroup(header, QStringLiteral("FR_FLAG"), ctx.run, QStringLiteral("到貨方式"),
                                      {QStringLiteral("自送"), QStringLiteral("宅配"), QStringLiteral("指寄")},
                                      {QStringLiteral("自送"), QStringLiteral("宅配"), QStringLiteral("指寄")}, 3,
                                      page);
    delivery->setObjectName(QStringLiteral("bsSkinDBRadioGroup1"));
    options->addWidget(delivery);
    // Here the pairs differ: 外加 goes with 0, 內含 with 1 and 免稅 with 2. An entry added to one list
    // needs its partner at the same place in the other.
    auto* taxKind = new DbRadioGroup(header, QStringLiteral("TAX_KIND"), ctx.run, QStringLiteral("稅別"),
                                     {QStringLiteral("外加"), QStringLiteral("內含"), QStringLiteral("免稅")},
                                     {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}, 3, page);
    taxKind->setObjectName(QStringLiteral("bsSkinDBRadioGroup2"));
    options->addWidget(taxKind);
    auto* shipTo = new QGroupBox(QStringLiteral("指定寄貨"), page);
    shipTo->setObjectName(QStringLiteral("bsSkinGroupBox1"));
    // Its check follows the arrival mode (the window shows the form's state in it); its check
    // box is no stop of the keyboard.
    shipTo->setCheckable(true);
    // Qt disables the children of a checkable group box while it is unchecked, and this holds for
    // children added afterwards too. The three edits below therefore start disabled and open up
    // when the box is checked.
    shipTo->setChecked(false);
    shipTo->setFocusPolicy(Qt::NoFocus);
    auto* shipLayout = new QHBoxLayout(shipTo);
    shipLayout->setContentsMargins(6, 2, 6, 2);
    shipLayout->setSpacing(4);
    // Adds one caption and edit pair to the ship-to row. The width is only a minimum; the
    // stretches 1, 3 and 1 of the calls below share out the room the captions leave, so the
    // address gets about three fifths of it.
    auto shipEdit = [&](const QString& labelName, const QString& text, const QString& name, const QString& field,
                        int width, int stretch) {
        shipLayout->addWidget(caption(labelName, text, shipTo));
        auto* e = new DbLineEdit(header, field, ctx.run, shipTo);
        e->setObjectName(name);
        e->setMinimumWidth(chars(e, width));
        shipLayout->addWidget(e, stretch);
    };
    shipEdit(QStringLiteral("bsSkinStdLabel9"), QStringLiteral("收貨人"), QStringLiteral("bsSkinDBEdit5"),
             QStringLiteral("REC_MEM"), 8, 1);
    shipEdit(QStringLiteral("bsSkinStdLabel10"), QStringLiteral("收貨地址"), QStringLiteral("bsSkinDBEdit6"),
             QStringLiteral("REC_ADD"), 16, 3);
    shipEdit(QStringLiteral("bsSkinStdLabel11"), QStringLiteral("電話"), QStringLiteral("bsSkinDBEdit7"),
             QStringLiteral("REC_PHONE"), 10, 1);
    // The radio groups were added without stretch, so the ship-to box takes the spare width of the
    // row.
    options->addWidget(shipTo, 1);
    layout->addLayout(options);
    return shipTo;
}

}  // namespace

// Appends its rows to the layout it is given, so the caller's earlier content stays above them.
// The widgets are children of the page and live as long as it does; the returned struct only
// points at some of them.
HeaderPanel buildHeaderPanel(const PanelContext& ctx, QWidget* page, QBoxLayout* layout)
{
    HeaderPanel out;
    bill::BillForm& form = ctx.form;
    RecordSet& header = form.records().CDS_Instorage;
    // Captures by reference, so it is for use inside this call only and must not be stored in a
    // connection.
    auto edit = [&](const QString& name, const QString& field, bool readOnly, int width) {
        return headerEdit(ctx, name, field, readOnly, width, page);
    };

    auto* head = new QGridLayout;
    head->setHorizontalSpacing(4);
    head->setVerticalSpacing(3);

    head->addWidget(caption(QStringLiteral("bsSkinStdLabel1"), QStringLiteral("單據編號"), page), 0, 0);
    auto* billNo = new QHBoxLayout;
    billNo->setSpacing(0);
    billNo->addWidget(edit(QStringLiteral("bsSkinDBEdit1"), QStringLiteral("MASTERBILLID"), true, 14), 1);
    // No click is connected here. bindBrowsing looks the button up as SpeedButton3 and runs the
    // form's command of that name; under another name the button would do nothing and report
    // nothing.
    billNo->addWidget(iconButton(QStringLiteral("SpeedButton3"), QStyle::SP_FileDialogContentsView, QString(), page));
    head->addLayout(billNo, 0, 1, 1, 2);

    head->addWidget(caption(QStringLiteral("bsSkinStdLabel2"), QStringLiteral("進貨日期"), page), 0, 3);
    auto* date1 = new DbDateEdit(header, QStringLiteral("BILL_DATE"), ctx.run, page);
    date1->setObjectName(QStringLiteral("bsSkinDBDateEdit1"));
    date1->setFixedWidth(chars(date1, 10));
    out.MaskEdit1 = dateMask(QStringLiteral("MaskEdit1"), page);
    auto* dates = new QHBoxLayout;
    dates->setSpacing(4);
    dates->addWidget(date1);
    dates->addWidget(out.MaskEdit1);
    dates->addStretch(1);
    head->addLayout(dates, 0, 4, 1, 2);
    // textEdited fires for the clerk's typing and not for setText, so a value written into the box
    // by code does not come back to the form as input. With the window as context, the connection
    // ends when the window goes.
    QObject::connect(out.MaskEdit1, &QLineEdit::textEdited, ctx.window,
                     [&form](const QString& t) { form.setMaskEdit1(t); });

    out.bsSkinStdLabel3 = caption(QStringLiteral("bsSkinStdLabel3"), QStringLiteral("廠商編號"), page);
    head->addWidget(out.bsSkinStdLabel3, 0, 6);
    // Kept in a local because the order import below needs this combo as well as the source combo.
    DbLookupCombo* provider = lookupCombo(ctx, providerCombo(form), page);
    provider->setUpperCase(true);
    head->addWidget(provider, 0, 7);
    head->addWidget(edit(QStringLiteral("bsSkinDBEdit2"), QStringLiteral("PROVIDER_NAME"), true, 20), 0, 8);

    head->addWidget(caption(QStringLiteral("bsSkinStdLabel4"), QStringLiteral("採購人員"), page), 1, 0);
    head->addWidget(lookupCombo(ctx, employeeCombo(form), page), 1, 1);
    head->addWidget(edit(QStringLiteral("bsSkinDBEdit3"), QStringLiteral("EMPLOYEE_NAME"), true, 8), 1, 2);

    head->addWidget(caption(QStringLiteral("bsSkinStdLabel5"), QStringLiteral("採購單號"), page), 1, 3);
    auto* source = new DbComboBox(header, QStringLiteral("SOURCEID"), ctx.run, true, page);
    source->setObjectName(QStringLiteral("bsSkinDBComboBox2"));
    source->setListCaption(QStringLiteral("單據編號"));
    source->setMinimumWidth(chars(source, 16));
    head->addWidget(source, 1, 4, 1, 2);
    // Must follow the creation of both combos, since it takes pointers to the two.
    bindOrderImport(form, ctx.window, provider, source);

    head->addWidget(caption(QStringLiteral("bsSkinStdLabel6"), QStringLiteral("進貨倉庫"), page), 1, 6);
    out.bsSkinDBComboBox1 = new DbComboBox(header, QStringLiteral("STOCK_ID"), ctx.run, false, page);
    out.bsSkinDBComboBox1->setObjectName(QStringLiteral("bsSkinDBComboBox1"));
    out.bsSkinDBComboBox1->setMinimumWidth(chars(out.bsSkinDBComboBox1, 8));
    head->addWidget(out.bsSkinDBComboBox1, 1, 7);

    head->addWidget(caption(QStringLiteral("bsSkinStdLabel7"), QStringLiteral("專案代號"), page), 2, 0);
    // The code is shown read-only; the icon inside the edit's right end is a separate action. It
    // carries its own object name, by which it can be found from the window.
    auto* project = edit(QStringLiteral("bsSkinDBButtonEdit1"), QStringLiteral("PROJ_ID"), true, 10);
    QAction* projectPick = project->addAction(smallIcon(ctx.window, QStyle::SP_FileDialogContentsView),
                                              QLineEdit::TrailingPosition);
    projectPick->setObjectName(QStringLiteral("bsSkinDBButtonEdit1Button"));
    head->addWidget(project, 2, 1);
    out.bsSkinEdit1 = nameBox(QStringLiteral("bsSkinEdit1"), page);
    head->addWidget(out.bsSkinEdit1, 2, 2);

    head->addWidget(caption(QStringLiteral("bsSkinStdLabel8"), QStringLiteral("部門代號"), page), 2, 3);
    auto* depRow = new QHBoxLayout;
    depRow->setSpacing(4);
    depRow->addWidget(lookupCombo(ctx, departmentCombo(form), page));
    // Not part of the returned struct, unlike bsSkinEdit1; bindBrowsing reaches it by its object
    // name.
    depRow->addWidget(nameBox(QStringLiteral("bsSkinEdit2"), page), 1);
    head->addLayout(depRow, 2, 4, 1, 2);

    auto* pdt = new QPushButton(QStringLiteral("盤點機讀取"), page);
    pdt->setObjectName(QStringLiteral("bsSkinButton1"));
    out.bsSkinButton1 = pdt;
    auto* copy = new QPushButton(QStringLiteral("單據覆製"), page);
    copy->setObjectName(QStringLiteral("bsSkinButton2"));
    out.bsSkinButton2 = copy;
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(pdt);
    buttons->addWidget(copy);
    buttons->addWidget(
        iconButton(QStringLiteral("SpeedButton4"), QStyle::SP_DialogApplyButton, QStringLiteral("回傳確認"), page));
    buttons->addStretch(1);
    head->addLayout(buttons, 2, 6, 1, 3);
    // Column 8 alone stretches, so extra window width goes to the provider's name in the first
    // row. In the third row the buttons span columns 6 to 8, and their own trailing stretch
    // absorbs it.
    head->setColumnStretch(8, 1);
    layout->addLayout(head);

    // Comes after the grid was added, because it appends its row to the same layout and must land
    // below.
    out.bsSkinGroupBox1 = buildOptions(ctx, page, layout);
    return out;
}

}  // namespace tovra
