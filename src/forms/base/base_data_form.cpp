#include "forms/base/base_data_form.h"

#include "forms/base/command.h"
#include "platform/files/data_packet.h"

namespace tovra {

BaseDataForm::BaseDataForm(QString formName, QString hostFolder, Ui& ui, QObject* parent)
    : QObject(parent)
    , m_formName(std::move(formName))
    , m_hostFolder(std::move(hostFolder))
    , m_ui(ui)
{
}

BaseDataForm::~BaseDataForm()
{
    if (m_ds)
        m_ds->removeObserver(this);
}

void BaseDataForm::loadRights()
{
    const QString path = m_hostFolder + QStringLiteral("Power.dat");
    files::DataPacket p = files::readDataPacket(path);
    QStringList columns;
    for (const auto& f : p.fields)
        columns.append(f.name);
    m_rights = RightsTable(columns, p.rows, path);
}

void BaseDataForm::requireRight(const QString& right) const
{
    if (!granted(right)) {
        m_ui.message(QStringLiteral("權限不足...!"));
        throw Abort();
    }
}

void BaseDataForm::setDataSource(RecordSet* rs)
{
    if (m_ds)
        m_ds->removeObserver(this);
    m_ds = rs;
    if (m_ds)
        m_ds->addObserver(this);
    emit toolbarChanged();
}

DataSourceView BaseDataForm::view() const
{
    DataSourceView v;
    if (!m_ds || !m_ds->isActive())
        return v;
    v.active = true;
    v.editing = m_ds->isEditing();
    v.empty = m_ds->isEmpty();
    // The cursor's place decides, not only bof and eof: those are set only by a move that ran
    // into an end, so a move or a cancelled insert that lands on the first or the last row
    // leaves them unset.
    const int row = m_ds->currentRow();
    v.atFirst = m_ds->bof() || v.empty || row <= 0;
    v.atLast = m_ds->eof() || v.empty || (row >= m_ds->rowCount() - 1 && !m_ds->canFetchMore());
    return v;
}

bool BaseDataForm::press(ToolButton button)
{
    return runCommand(m_ui, [&] {
        const ToolButtonInfo& info = toolButton(button);
        if (*info.right)
            requireRight(QString::fromLatin1(info.right));
        buttonClicked(button);
        if (info.recordButton)
            recordOperation(button);
    });
}

void BaseDataForm::buttonClicked(ToolButton button)
{
    switch (button) {
    case ToolButton::Search:
        search();
        break;
    case ToolButton::Print:
        print();
        break;
    case ToolButton::Close:
        closeWindow();
        break;
    default:
        break;
    }
}

void BaseDataForm::recordOperation(ToolButton button)
{
    if (!m_ds || !m_ds->isActive())
        return;
    switch (button) {
    case ToolButton::New:
        m_ds->insert();
        break;
    case ToolButton::Delete:
        m_ds->deleteRecord();
        break;
    case ToolButton::Edit:
        m_ds->edit();
        break;
    case ToolButton::Save:
        m_ds->post();
        break;
    case ToolButton::Cancel:
        m_ds->cancel();
        break;
    case ToolButton::Refresh:
        m_ds->refresh();
        break;
    case ToolButton::First:
        m_ds->first();
        break;
    case ToolButton::Prior:
        m_ds->prior();
        break;
    case ToolButton::Next:
        m_ds->next();
        break;
    case ToolButton::Last:
        m_ds->last();
        break;
    default:
        break;
    }
}

bool BaseDataForm::showStep()
{
    if (granted(QStringLiteral("S_BROWSE")))
        return true;
    emit startTimer1(kTimer1Interval);
    return false;
}

void BaseDataForm::Timer1Timer()
{
    m_ui.message(QStringLiteral("權限不足"));
    emit minimizeRequested();
    emit closeRequested();
}

void BaseDataForm::stateChanged(DataSetState state)
{
    DataSourceState s = DataSourceState::Other;
    switch (state) {
    case DataSetState::Browse:
        s = DataSourceState::Browse;
        break;
    case DataSetState::Edit:
        s = DataSourceState::Edit;
        break;
    case DataSetState::Insert:
        s = DataSourceState::Insert;
        break;
    case DataSetState::Inactive:
        s = DataSourceState::Inactive;
        break;
    }
    const QString text = stateLineText(s);
    if (!text.isNull() && text != m_stateLine) {
        m_stateLine = text;
        emit stateLineChanged(m_stateLine);
    }
    emit toolbarChanged();
}

void BaseDataForm::currentRowChanged(int) { emit toolbarChanged(); }

}  // namespace tovra
