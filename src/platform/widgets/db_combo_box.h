#pragma once
#include <QComboBox>
#include <QStringList>

#include "platform/widgets/field_binding.h"

class QStandardItemModel;

namespace tovra {

// Combo box bound to a field: a fixed list (the value is picked) or editable (typed or picked).
class DbComboBox : public QComboBox, public FieldBinding {
    Q_OBJECT
public:
    DbComboBox(RecordSet& rs, const QString& fieldName, CommandRunner run, bool editable, QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    QStringList items() const;
    // A title over the drop-down list.
    void setListCaption(const QString& caption);
    void setFieldReadOnly(bool readOnly) { setBindingReadOnly(readOnly); }

    void showPopup() override;

protected:
    void showStored() override;
    QVariant typedValue() const override;
    void applyReadOnly(bool readOnly) override;
    bool keepRefusedText(int from, int length) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onActivated(int index);

    QStandardItemModel* m_items;
    QString m_listCaption;
    bool m_listMade = false;  // the titled list is made when it first drops down
    int m_showingItems = 0;
};

}  // namespace tovra
