#include "app/dialogforwait.h"

#include "ui_waitdialog.h"
#include "widgets/resourceinit.h"

DialogForWait::DialogForWait(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DialogForWait)
{
    kdcInitResources();
    ui->setupUi(this);
    // The form shows the picture at its own size; a smooth scale keeps it sharp at 64 px.
    const QPixmap picture(QStringLiteral(":/icons/waiting.png"));
    ui->label_pixmap->setPixmap(picture.scaledToWidth(64, Qt::SmoothTransformation));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
}

DialogForWait::~DialogForWait()
{
    delete ui;
}
