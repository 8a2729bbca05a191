#include "video/videosurface.h"

#include <QPainter>
#include <QResizeEvent>

VideoSurface::VideoSurface(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAutoFillBackground(false);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

void VideoSurface::setOverlayActive(bool active)
{
    if (m_overlayActive == active)
        return;
    m_overlayActive = active;
    // While the sink draws, Qt must neither fill nor flush this window.
    setAttribute(Qt::WA_PaintOnScreen, active);
    setAttribute(Qt::WA_NoSystemBackground, active);
    setAttribute(Qt::WA_OpaquePaintEvent, active);
    update();
}

QPaintEngine *VideoSurface::paintEngine() const
{
    return m_overlayActive ? nullptr : QWidget::paintEngine();
}

void VideoSurface::paintEvent(QPaintEvent *event)
{
    if (m_overlayActive) {
        emit exposed();
        return;
    }
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
}

void VideoSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized(event->size() * devicePixelRatioF());
}
