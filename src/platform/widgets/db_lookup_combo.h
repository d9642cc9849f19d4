#pragma once
#include <QComboBox>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

#include "platform/widgets/field_binding.h"

class QStandardItemModel;
class QTableView;

namespace tovra {

// Editable combo over a lookup list: the drop-down shows the list's rows in columns with
// titles, the box shows and stores the first column's value (an id), typed or picked.
class DbLookupCombo : public QComboBox, public FieldBinding {
    Q_OBJECT
public:
    struct Column {
        QString fieldName;
        int width;  // characters
        QString title;
    };

    DbLookupCombo(RecordSet& rs, const QString& fieldName, RecordSet& lookup, QVector<Column> columns,
                  CommandRunner run, QWidget* parent = nullptr);
    ~DbLookupCombo() override;

    void setUpperCase(bool upper) { m_upper = upper; }
    // Runs before the list drops down (through the command runner), e.g. to open the list.
    void setBeforeDropDown(std::function<void()> step) { m_beforeDropDown = std::move(step); }
    void setFieldReadOnly(bool readOnly) { setBindingReadOnly(readOnly); }
    RecordSet* lookup() const { return m_lookup; }
    // The list rows as "ID  NAME" texts, in list order.
    QStringList rowTexts() const;
    void showPopup() override;

protected:
    void showStored() override;
    QVariant typedValue() const override;
    void applyReadOnly(bool readOnly) override;
    bool keepRefusedText(int from, int length) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class LookupWatch;
    void reload();
    void sizeColumns();
    void onActivated(int index);
    void onTextEdited(const QString& text);

    RecordSet* m_lookup;
    QVector<Column> m_columns;
    QStandardItemModel* m_items;
    QTableView* m_table = nullptr;  // made when the list first drops down
    std::unique_ptr<LookupWatch> m_watch;
    int m_showingItems = 0;
    bool m_upper = false;
    std::function<void()> m_beforeDropDown;
};

}  // namespace tovra
