#pragma once
// The demo provider module's entry form: code, name, tax kind, price source and the day the
// account closes. 儲存 checks and inserts the provider; the dialog closes only once it is
// stored, so a refused entry keeps everything typed.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tovra::db {
class Connection;
}

namespace tovra::demo {

class ProviderDialog : public QDialog {
public:
    // user: the clerk the entry is stored under.
    ProviderDialog(db::Connection& conn, const QString& user, QWidget* parent = nullptr);
    // The code of the provider stored; empty until one is.
    const QString& createdId() const { return m_created; }

private:
    void save();

    db::Connection& m_conn;
    QString m_user;
    QLineEdit* m_id;
    QLineEdit* m_name;
    QComboBox* m_taxKind;
    QComboBox* m_priceFlag;
    QLineEdit* m_closeDay;
    QLabel* m_problem;
    QString m_created;
};

}  // namespace tovra::demo
