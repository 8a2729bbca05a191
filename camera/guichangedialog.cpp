/*
 * Edits whether the picture shows the clock and the title. showEvent loads both flags from the
 * AccountsManager each time the dialog opens; accepting writes both back, asks the manager to send
 * them and reports its result.
 */
#include "camera/guichangedialog.h"
#include "ui_guichangedialog.h"

#include "camera/accountsmanager.h"
#include "camera/cameralogging.h"

#include <QMessageBox>

GuiChangeDialog::GuiChangeDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , m_ui(new Ui::GuiChangeDialog)
{
    m_ui->setupUi(this);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &GuiChangeDialog::saveGuiSettings);
}

GuiChangeDialog::~GuiChangeDialog()
{
    delete m_ui;
}

void GuiChangeDialog::setAccountsManager(AccountsManager *manager)
{
    m_accountsManager = manager;
}

void GuiChangeDialog::showEvent(QShowEvent *event)
{
    if (m_accountsManager) {
        // Both ways, so a box left changed by a cancelled edit shows the camera's state again.
        m_ui->checkBox_showTime->setChecked(m_accountsManager->showTime());
        m_ui->checkBox_showTitle->setChecked(m_accountsManager->showTitle());
    } else {
        qCWarning(lcCamera) << "GuiChangeDialog::showEvent : accountManager == nullptr";
    }
    QDialog::showEvent(event);
}

void GuiChangeDialog::saveGuiSettings()
{
    if (!m_accountsManager)
        return;
    m_accountsManager->setShowTime(m_ui->checkBox_showTime->isChecked());
    m_accountsManager->setShowTitle(m_ui->checkBox_showTitle->isChecked());
    // The two setters only fill the manager's values; setGuiSettings then sends them, and only 1
    // counts as success.
    const int result = m_accountsManager->setGuiSettings();
    qCDebug(lcCamera) << "GuiChangeDialog::saveGuiSettings() : saveGuiSettingds return =" << result;
    if (result == 1)
        QMessageBox::information(this, tr("Zmieniono dane"), tr("Opcje wyświetlanych danych zmienione pomyślnie."));
    else
        QMessageBox::warning(this, tr("Błąd"), tr("Coś poszło nie tak, nie zmieniono danych. Return = %1").arg(result));
}
