/*
 * Declares a dialog that renames the logged-in account through an AccountsManager given after
 * construction and announces the new name with userNameChanged.
 */
#pragma once

#include <QDialog>

class AccountsManager;
namespace Ui {
class ChangeUserNameDialog;
}

// Renames the account the panel is logged in with.
class ChangeUserNameDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ChangeUserNameDialog(QWidget *parent = nullptr);
    ~ChangeUserNameDialog() override;

    void setAccountsManager(AccountsManager *manager);

signals:
    void userNameChanged(QString);

private slots:
    void saveNewUserName();

private:
    Ui::ChangeUserNameDialog *m_ui;
    AccountsManager *m_accountsManager = nullptr;
};
