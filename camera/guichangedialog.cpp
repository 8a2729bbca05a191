#include "camera/guichangedialog.h"
#include "ui_guichangedialog.h"

#include "camera/accountsmanager.h"
#include "camera/cameralogging.h"

#include <QMessageBox>

GuiChangeDialog::GuiChangeDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , ui(new Ui::GuiChangeDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &GuiChangeDialog::saveGuiSettings);
}

GuiChangeDialog::~GuiChangeDialog()
{
    delete ui;
}

void GuiChangeDialog::setAccountsManager(AccountsManager *manager)
{
    accountsManager = manager;
}

void GuiChangeDialog::showEvent(QShowEvent *event)
{
    if (accountsManager) {
        // Both ways, so a box left changed by a cancelled edit shows the camera's state again.
        ui->checkBox_showTime->setChecked(accountsManager->showTime());
        ui->checkBox_showTitle->setChecked(accountsManager->showTitle());
    } else {
        qCDebug(lcCamera) << "GuiChangeDialog::showEvent : accountManager == nullptr";
    }
    QDialog::showEvent(event);
}

void GuiChangeDialog::saveGuiSettings()
{
    if (!accountsManager)
        return;
    accountsManager->setShowTime(ui->checkBox_showTime->isChecked());
    accountsManager->setShowTitle(ui->checkBox_showTitle->isChecked());
    const int result = accountsManager->setGuiSettings();
    qCDebug(lcCamera) << "GuiChangeDialog::saveGuiSettings() : saveGuiSettingds return =" << result;
    if (result == 1)
        QMessageBox::information(this, tr("Zmieniono dane"), tr("Opcje wyświetlanych danych zmienione pomyślnie."));
    else
        QMessageBox::warning(this, tr("Błąd"), tr("Coś poszło nie tak, nie zmieniono danych. Return = %1").arg(result));
}
