#pragma once
#include <QGroupBox>
#include <QStringList>

#include "platform/widgets/field_binding.h"

class QButtonGroup;
class QRadioButton;

namespace tovra {

// Radio group bound to a field: item captions with the values stored for them, in columns.
class DbRadioGroup : public QGroupBox, public FieldBinding {
    Q_OBJECT
public:
    DbRadioGroup(RecordSet& rs, const QString& fieldName, CommandRunner run, const QString& caption,
                 const QStringList& items, const QStringList& values, int columns, QWidget* parent = nullptr);

    void setFieldReadOnly(bool readOnly) { setBindingReadOnly(readOnly); }
    // The checked item, -1 for none.
    int itemIndex() const;
    QRadioButton* button(int index) const;
    const QStringList& values() const { return m_values; }

protected:
    void showStored() override;
    void applyReadOnly(bool readOnly) override;

private:
    void fixTabStop();

    QStringList m_values;
    QButtonGroup* m_group;
};

}  // namespace tovra
