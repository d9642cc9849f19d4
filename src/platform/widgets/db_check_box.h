#pragma once
#include <QCheckBox>

#include "platform/widgets/field_binding.h"

namespace tovra {

// Check box bound to a field holding "True"/"False" (or other stored texts).
class DbCheckBox : public QCheckBox, public FieldBinding {
    Q_OBJECT
public:
    DbCheckBox(RecordSet& rs, const QString& fieldName, CommandRunner run, const QString& caption,
               QString checkedValue = QStringLiteral("True"), QString uncheckedValue = QStringLiteral("False"),
               QWidget* parent = nullptr);
    void setFieldReadOnly(bool readOnly) { setBindingReadOnly(readOnly); }

protected:
    void showStored() override;
    void applyReadOnly(bool readOnly) override;

private:
    QString m_checked, m_unchecked;
};

}  // namespace tovra
