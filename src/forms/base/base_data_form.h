#pragma once
// The logic of the ERP's data-entry windows: the record toolbar bound to one record set, the
// rights check before each button, the check of the right to view the window at all, and the
// state line. The window (src/bill/ui) only shows what this says and forwards the clerk's
// presses; everything here runs without a widget.
#include <QObject>
#include <QString>

#include "forms/base/rights_table.h"
#include "forms/base/toolbar.h"
#include "platform/os/ui_port.h"
#include "platform/recordset/record_set.h"

namespace tovra {

class BaseDataForm : public QObject, protected RecordSetObserver {
    Q_OBJECT
public:
    static constexpr int kTimer1Interval = 1000;

    // formName is the window's component name, the key of its rights row.
    BaseDataForm(QString formName, QString hostFolder, Ui& ui, QObject* parent = nullptr);
    ~BaseDataForm() override;

    const QString& formName() const { return m_formName; }
    const QString& hostFolder() const { return m_hostFolder; }
    Ui& ui() const { return m_ui; }

    // Creation: loads Power.dat of the host folder; a missing or unreadable file is an error.
    void loadRights();
    void setRights(RightsTable rights) { m_rights = std::move(rights); }
    // For the dialogs the window opens, whose writes need the window's own rights.
    const RightsTable& rightsTable() const { return m_rights; }
    int rights(const QString& right) const { return m_rights.check(m_formName, right); }
    bool granted(const QString& right) const { return rights(right) == 1; }
    // Shows "權限不足...!" and aborts silently unless the right is granted.
    void requireRight(const QString& right) const;

    // The record set the toolbar works on (the window's main data source).
    void setDataSource(RecordSet* rs);
    RecordSet* dataSource() const { return m_ds; }

    // A button or its shortcut, through the command boundary. Returns true when it ran through.
    bool press(ToolButton button);

    bool buttonEnabled(ToolButton button) const { return toolButtonEnabled(button, view()); }
    DataSourceView view() const;
    const QString& stateLine() const { return m_stateLine; }

    // The show step: without the right to view, the window asks for Timer1 and shows nothing.
    // Returns whether the window may show its records.
    bool showStep();
    void Timer1Timer();

signals:
    void toolbarChanged();
    void stateLineChanged(const QString& text);
    void startTimer1(int milliseconds);
    void minimizeRequested();
    void closeRequested();

protected:
    // The derived window's additions to a button, run after the rights check and before the
    // record operation; throwing Abort stops the press there.
    virtual void buttonClicked(ToolButton button);
    virtual void search() { }
    virtual void print() { }
    void closeWindow() { emit closeRequested(); }

    // RecordSetObserver
    void stateChanged(DataSetState state) override;
    void currentRowChanged(int row) override;
    void rowsInserted(int, int) override { emit toolbarChanged(); }
    void rowRemoved(int) override { emit toolbarChanged(); }
    void resetDone() override { emit toolbarChanged(); }
    void recordSetDestroyed() override { m_ds = nullptr; }

private:
    void recordOperation(ToolButton button);

    QString m_formName;
    QString m_hostFolder;
    Ui& m_ui;
    RightsTable m_rights;
    RecordSet* m_ds = nullptr;
    QString m_stateLine;
};

}  // namespace tovra
