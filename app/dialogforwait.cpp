#include "app/dialogforwait.h"

#include "ui_waitdialog.h"
#include "widgets/resourceinit.h"

DialogForWait::DialogForWait(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::DialogForWait)
{
    kdcInitResources();
    m_ui->setupUi(this);
    // The form shows the picture at its own size; a smooth scale keeps it sharp at 64 px,
    // drawn with as many pixels as the screen has for them.
    const qreal ratio = qMax<qreal>(1, devicePixelRatioF());
    QPixmap picture =
        QPixmap(QStringLiteral(":/icons/waiting.png")).scaledToWidth(qRound(64 * ratio), Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    m_ui->label_pixmap->setPixmap(picture);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
}

DialogForWait::~DialogForWait()
{
    delete m_ui;
}
