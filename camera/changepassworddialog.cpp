#include "camera/changepassworddialog.h"
#include "ui_changepassworddialog.h"

#include "camera/accountsmanager.h"
#include "camera/camerablocks.h"
#include "camera/cameralogging.h"

#include <QMessageBox>

ChangePasswordDialog::ChangePasswordDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , m_ui(new Ui::ChangePasswordDialog)
{
    m_ui->setupUi(this);
    // After the form's own connection, so the dialog closes before the camera is asked.
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &ChangePasswordDialog::saveNewPassword);
}

ChangePasswordDialog::~ChangePasswordDialog()
{
    delete m_ui;
}

void ChangePasswordDialog::setAccountsManager(AccountsManager *manager)
{
    m_accountsManager = manager;
}

void ChangePasswordDialog::saveNewPassword()
{
    if (!m_accountsManager)
        return;
    const QByteArray oldDigest = CameraBlock::passwordDigest(m_ui->lineEdit_oldPassword->text().toUtf8());
    // The change is sent for the current account, so the old password is checked
    // against that account's stored password.
    if (oldDigest != m_accountsManager->currentPassword()) {
        QMessageBox::warning(this, tr("Niepoprawne hasło"),
                             tr("Wpisano niepoprawne hasło. Popraw pole starego hasła."));
        return;
    }
    if (m_ui->lineEdit_newPassword->text() != m_ui->lineEdit_newPassword_repeat->text()) {
        QMessageBox::warning(
            this, tr("Błąd w haśle"),
            tr("Obydwa pola z nowym hasłem powinny zawierać ten sam ciąg znaków. Popraw pola nowego hasła."));
        return;
    }
    // The camera gets the new password in its stored form.
    const int result = m_accountsManager->changePassword(m_ui->lineEdit_newPassword->text());
    qCDebug(lcCamera) << "ChangePasswordDialog::saveNewPassword : saveNewPasswordToCamera return =" << result;
    if (result == 1) {
        QMessageBox::information(this, tr("Zmieniono hasło"), tr("Hasło zostało zmienione pomyślnie."));
        emit passwordChanged(m_ui->lineEdit_newPassword->text());
    } else {
        QMessageBox::warning(this, tr("Błąd"), tr("Coś poszło nie tak, hasła nie zmieniono. Return = %1").arg(result));
    }
    m_ui->lineEdit_oldPassword->clear();
    m_ui->lineEdit_newPassword->clear();
    m_ui->lineEdit_newPassword_repeat->clear();
}
