#pragma once
// The purchase-receipt bill window.
#include <QString>
#include <QWidget>
#include <functional>

namespace tovra {

class TFormTovraBill : public QWidget {
    Q_OBJECT
public:
    enum ModalResult { ModalNone = 0, ModalOk = 1, ModalCancel = 2 };

    explicit TFormTovraBill(const QString& hostFolder, QWidget* parent = nullptr);
    ~TFormTovraBill() override;

    // Called once from the destroy handler, whichever way the window goes.
    void setDestroyNotify(std::function<void(QWidget*)> notify) { m_destroyNotify = std::move(notify); }

    int modalResult() const { return m_modalResult; }
    const QString& hostFolder() const { return m_hostFolder; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormClose();
    void FormDestroy();

    QString m_hostFolder;
    int m_modalResult = ModalNone;
    std::function<void(QWidget*)> m_destroyNotify;
};

}  // namespace tovra
