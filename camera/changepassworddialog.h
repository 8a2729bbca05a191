#pragma once

#include <QDialog>

class AccountsManager;
namespace Ui {
class ChangePasswordDialog;
}

// Changes the password of the account the panel is logged in with.
class ChangePasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ChangePasswordDialog(QWidget *parent = nullptr);
    ~ChangePasswordDialog() override;

    void setAccountsManager(AccountsManager *manager);

signals:
    void passwordChanged(QString);

private slots:
    void saveNewPassword();

private:
    Ui::ChangePasswordDialog *m_ui;
    AccountsManager *m_accountsManager = nullptr;
};
