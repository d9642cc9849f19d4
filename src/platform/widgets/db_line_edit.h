#pragma once
// The bound line edit and the date box built on it.
#include <QLineEdit>

#include "platform/widgets/field_binding.h"

namespace tovra {

// Line edit bound to a field. Shows the display text (with the field's display format) while
// it does not have the focus, the plain value while the clerk edits it.
class DbLineEdit : public QLineEdit, public FieldBinding {
    Q_OBJECT
public:
    DbLineEdit(RecordSet& rs, const QString& fieldName, CommandRunner run, QWidget* parent = nullptr);

    void setFieldReadOnly(bool readOnly) { setBindingReadOnly(readOnly); }
    // A mask of the ERP's form ("!0000/99/99;1; "); empty for none.
    void setErpMask(const QString& erpMask);
    const QString& erpMask() const { return m_erpMask; }
    void setUpperCase(bool upper) { m_upper = upper; }

protected:
    void showStored() override;
    QVariant typedValue() const override;
    void applyReadOnly(bool readOnly) override;
    bool keepRefusedText(int from, int length) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onTextEdited(const QString& text);

    QString m_erpMask;
    bool m_upper = false;
};

// The date box bound to a text date field "YYYY/MM/DD", with the date mask.
class DbDateEdit : public DbLineEdit {
    Q_OBJECT
public:
    static constexpr const char* kDateMask = "!0000/99/99;1; ";
    DbDateEdit(RecordSet& rs, const QString& fieldName, CommandRunner run, QWidget* parent = nullptr);
};

}  // namespace tovra
