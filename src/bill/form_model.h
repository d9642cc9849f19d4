#pragma once
// The state of the bill window's controls that are bound to no field: the two date entries, the
// labels, the combo items, the enabled state of a few buttons. The logic writes it, the window
// shows it; one announcement per change, so the window redraws once.
#include <QString>
#include <QStringList>
#include <functional>

namespace tovra::bill {

struct FormControls {
    QString caption;  // the window's caption
    QString bsSkinStdLabel15;  // the month filter shown above the month menu
    QStringList bsSkinDBComboBox1;  // stock locations of the header's stock combo
    int bsSkinRadioGroup1 = 3;  // "代號": which code a typed line code is matched against
    QStringList bsSkinComboBox1Items;
    int bsSkinComboBox1 = 15;  // the last input column of a line
    bool CheckBox1Enabled = true;  // "會計系統連結"
    bool CheckBox1Checked = true;
    bool bsSkinButton1Enabled = true;  // "盤點機讀取"
    QString MaskEdit1;  // bill-date entry
    QString MaskEdit2;  // accounts-date entry
    QString Label2;  // provider's closing day
    // The header rules' controls.
    bool bsSkinButton2Enabled = true;  // "單據覆製": only while browsing
    bool bsSkinGroupBox1Checked = false;  // "指定寄貨": the consignee boxes, for "指寄" only
    QString bsSkinEdit1;  // the project's name
    // The purchase-order import's source-order box "採購單號": the open orders it offers, and
    // a count raised each time the offer should drop the box's list open.
    QStringList bsSkinDBComboBox2;
    int bsSkinDBComboBox2DropDowns = 0;
    // Beside each offered order, in base units: ordered, received, still to come.
    QList<QStringList> bsSkinDBComboBox2Figures;
    // The header display's boxes: the department's name and the voucher page.
    QString bsSkinEdit2;  // the department's name
    QString ED_SourceID;  // "傳票編號"
    QString ED_SourceMark;  // "傳票摘要"
    QString ED_SourceDate;  // "傳輸日期"
    QString ED_SourceDEPNO;  // "傳輸部門"
};

class FormModel {
public:
    // changed is told after every change; the window's redraw hangs on it.
    explicit FormModel(std::function<void()> changed) : m_changed(std::move(changed)) { }
    FormModel(const FormModel&) = delete;
    FormModel& operator=(const FormModel&) = delete;

    const FormControls& get() const { return m_controls; }
    // A change to one or more controls, announced once.
    void update(const std::function<void(FormControls&)>& change)
    {
        change(m_controls);
        if (m_changed)
            m_changed();
    }

private:
    FormControls m_controls;
    std::function<void()> m_changed;
};

}  // namespace tovra::bill
