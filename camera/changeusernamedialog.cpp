/*
 * Renames the current account. On accept, the trimmed name is compared with the account's current
 * name, checked against the camera's name field size and passed to the AccountsManager, whose
 * result 1 means success. Nothing happens until setAccountsManager has supplied a manager.
 */
#include "camera/changeusernamedialog.h"
#include "ui_changeusernamedialog.h"

#include "camera/accountsmanager.h"
#include "camera/camerablocks.h"
#include "camera/cameralogging.h"

#include <QMessageBox>

ChangeUserNameDialog::ChangeUserNameDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , m_ui(new Ui::ChangeUserNameDialog)
{
    m_ui->setupUi(this);
    // Connected after setupUi, so this slot runs after any connections the form itself makes to
    // accepted.
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &ChangeUserNameDialog::saveNewUserName);
}

ChangeUserNameDialog::~ChangeUserNameDialog()
{
    delete m_ui;
}

void ChangeUserNameDialog::setAccountsManager(AccountsManager *manager)
{
    m_accountsManager = manager;
}

void ChangeUserNameDialog::saveNewUserName()
{
    if (!m_accountsManager)
        return;
    const QString currentName = QString::fromUtf8(m_accountsManager->currentName());
    const QString newName = m_ui->lineEdit->text().trimmed();
    // The comparison is made after trimming, so "  bob " against a current "bob" sends nothing and
    // clears the field.
    if (currentName == newName) {
        QMessageBox::information(this, tr("Brak zmian"),
                                 tr("Podana nazwa jest identyczna z poprzednią. Nie dokonano zmian."));
        m_ui->lineEdit->clear();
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
    // The trimmed name is sent. Any result other than 1 is shown in the warning.
    const int result = m_accountsManager->saveUserToCamera(newName);
    qCDebug(lcCamera) << "ChangeUserNameDialog::saveNewUserName : saveUserToCamera return =" << result;
    if (result == 1) {
        QMessageBox::information(this, tr("Zmieniono nazwę użytkownika"),
                                 tr("Nazwa użytkownika została zmieniona pomyślnie."));
        // The field is read for the signal before it is cleared; on failure its text stays so it
        // can be edited.
        emit userNameChanged(m_ui->lineEdit->text());
        m_ui->lineEdit->clear();
    } else {
        QMessageBox::warning(this, tr("Błąd"),
                             tr("Coś poszło nie tak, nie zmieniono nazwy użytkownika. Return = %1").arg(result));
    }
}
