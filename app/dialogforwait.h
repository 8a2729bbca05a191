#pragma once

#include <QDialog>

namespace Ui {
class DialogForWait;
}

// A small frameless "please wait" box. Not modal: the main window disables itself while
// it is shown.
class DialogForWait : public QDialog
{
    Q_OBJECT
public:
    explicit DialogForWait(QWidget *parent = nullptr);
    ~DialogForWait() override;

private:
    Ui::DialogForWait *m_ui;
};
