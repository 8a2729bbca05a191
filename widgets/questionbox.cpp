#include "widgets/questionbox.h"

#include <QMessageBox>
#include <QPushButton>

bool askYesNo(QWidget *parent, const QString &title, const QString &text, const QString &yesText, const QString &noText)
{
    QMessageBox question(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    // One role for both keeps "Tak" first on every desktop; yes/no roles would let the
    // platform's button layout put "Nie" first.
    QPushButton *yes = question.addButton(yesText, QMessageBox::ActionRole);
    QPushButton *no = question.addButton(noText, QMessageBox::ActionRole);
    question.setDefaultButton(yes);
    question.setEscapeButton(no);
    question.exec();
    return question.clickedButton() == yes;
}
