#pragma once
// The demo product module's entry form: code (prefilled with what the bill window handed over),
// name, unit and cost. 儲存 checks and inserts the product; the dialog closes only once it is
// stored, so a refused entry keeps everything typed.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace tovra::db {
class Connection;
}

namespace tovra::demo {

class ProductDialog : public QDialog {
public:
    ProductDialog(db::Connection& conn, const QString& code, QWidget* parent = nullptr);
    // The code of the product stored; empty until one is.
    const QString& createdId() const { return m_created; }

private:
    void save();

    db::Connection& m_conn;
    QLineEdit* m_id;
    QLineEdit* m_name;
    QLineEdit* m_unit;
    QLineEdit* m_cost;
    QLabel* m_problem;
    QString m_created;
};

}  // namespace tovra::demo
