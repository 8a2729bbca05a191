#include "camera/changeusernamedialog.h"
#include "ui_changeusernamedialog.h"

#include "camera/accountsmanager.h"
#include "camera/camerablocks.h"
#include "camera/cameralogging.h"

#include <QMessageBox>

ChangeUserNameDialog::ChangeUserNameDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , ui(new Ui::ChangeUserNameDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &ChangeUserNameDialog::saveNewUserName);
}

ChangeUserNameDialog::~ChangeUserNameDialog()
{
    delete ui;
}

void ChangeUserNameDialog::setAccountsManager(AccountsManager *manager)
{
    accountsManager = manager;
}

void ChangeUserNameDialog::saveNewUserName()
{
    if (!accountsManager)
        return;
    const QString currentName = QString::fromUtf8(accountsManager->currentName());
    const QString newName = ui->lineEdit->text().trimmed();
    if (currentName == newName) {
        QMessageBox::information(this, tr("Brak zmian"),
                                 tr("Podana nazwa jest identyczna z poprzednią. Nie dokonano zmian."));
        ui->lineEdit->clear();
        return;
    }
    // The camera's name field holds 31 bytes of UTF-8; a longer name is refused here,
    // before anything is sent, rather than cut.
    if (newName.toUtf8().size() > CameraBlock::NameFieldSize - 1) {
        QMessageBox::warning(this, tr("Za długa nazwa"),
                             tr("Nazwa użytkownika może mieć najwyżej 31 bajtów (polskie litery zajmują po 2 bajty). "
                                "Skróć nazwę i spróbuj ponownie."));
        return;
    }
    const int result = accountsManager->saveUserToCamera(newName);
    qCDebug(lcCamera) << "ChangeUserNameDialog::saveNewUserName : saveUserToCamera return =" << result;
    if (result == 1) {
        QMessageBox::information(this, tr("Zmieniono nazwę użytkownika"),
                                 tr("Nazwa użytkownika została zmieniona pomyślnie."));
        emit userNameChanged(ui->lineEdit->text());
        ui->lineEdit->clear();
    } else {
        QMessageBox::warning(this, tr("Błąd"),
                             tr("Coś poszło nie tak, nie zmieniono nazwy użytkownika. Return = %1").arg(result));
    }
}
