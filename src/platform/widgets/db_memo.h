#pragma once
#include <QPlainTextEdit>

#include "platform/widgets/field_binding.h"

namespace tovra {

// Multi-line memo bound to a text field; Enter makes a new line.
class DbMemo : public QPlainTextEdit, public FieldBinding {
    Q_OBJECT
public:
    DbMemo(RecordSet& rs, const QString& fieldName, CommandRunner run, QWidget* parent = nullptr);
    void setFieldReadOnly(bool readOnly) { setBindingReadOnly(readOnly); }

protected:
    void showStored() override;
    QVariant typedValue() const override;
    void applyReadOnly(bool readOnly) override;
    bool keepRefusedText(int from, int length) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace tovra
