#pragma once

#include <QDialog>

class AccountsManager;
namespace Ui {
class GuiChangeDialog;
}

// Whether the camera's picture shows the clock and the channel title.
class GuiChangeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GuiChangeDialog(QWidget *parent = nullptr);
    ~GuiChangeDialog() override;

    void setAccountsManager(AccountsManager *manager);
    void saveGuiSettings();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Ui::GuiChangeDialog *m_ui;
    AccountsManager *m_accountsManager = nullptr;
};
