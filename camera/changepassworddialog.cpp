#include "camera/changepassworddialog.h"
#include "ui_changepassworddialog.h"

#include "camera/accountsmanager.h"
#include "camera/camerablocks.h"
#include "camera/cameralogging.h"

#include <QMessageBox>

ChangePasswordDialog::ChangePasswordDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , ui(new Ui::ChangePasswordDialog)
{
    ui->setupUi(this);
    // After the form's own connection, so the dialog closes before the camera is asked.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &ChangePasswordDialog::saveNewPassword);
}

ChangePasswordDialog::~ChangePasswordDialog()
{
    delete ui;
}

void ChangePasswordDialog::setAccountsManager(AccountsManager *manager)
{
    accountsManager = manager;
}

void ChangePasswordDialog::saveNewPassword()
{
    if (!accountsManager)
        return;
    const QByteArray oldDigest = CameraBlock::passwordDigest(ui->lineEdit_oldPassword->text().toUtf8());
    // The change is sent for the current account, so the old password is checked
    // against that account's stored password.
    if (oldDigest != accountsManager->currentPassword()) {
        QMessageBox::warning(this, tr("Niepoprawne hasło"),
                             tr("Wpisano niepoprawne hasło. Popraw pole starego hasła."));
        return;
    }
    if (ui->lineEdit_newPassword->text() != ui->lineEdit_newPassword_repeat->text()) {
        QMessageBox::warning(
            this, tr("Błąd w haśle"),
            tr("Obydwa pola z nowym hasłem powinny zawierać ten sam ciąg znaków. Popraw pola nowego hasła."));
        return;
    }
    // The camera gets the new password in its stored form.
    const int result = accountsManager->changePassword(ui->lineEdit_newPassword->text());
    qCDebug(lcCamera) << "ChangePasswordDialog::saveNewPassword : saveNewPasswordToCamera return =" << result;
    if (result == 1) {
        QMessageBox::information(this, tr("Zmieniono hasło"), tr("Hasło zostało zmienione pomyślnie."));
        emit passwordChanged(ui->lineEdit_newPassword->text());
    } else {
        QMessageBox::warning(this, tr("Błąd"), tr("Coś poszło nie tak, hasła nie zmieniono. Return = %1").arg(result));
    }
    ui->lineEdit_oldPassword->clear();
    ui->lineEdit_newPassword->clear();
    ui->lineEdit_newPassword_repeat->clear();
}
