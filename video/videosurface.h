#pragma once

#include <QWidget>

// The video area: a widget with a native window that the engine's video sink draws into.
// While a stream is attached Qt does not paint it (the sink owns the pixels; a repaint
// only asks the sink to draw again); otherwise it shows black.
class VideoSurface : public QWidget
{
    Q_OBJECT
public:
    explicit VideoSurface(QWidget *parent = nullptr);

    // Switches between "the sink draws" and "Qt paints black".
    void setOverlayActive(bool active);
    bool overlayActive() const { return m_overlayActive; }

    QPaintEngine *paintEngine() const override;

signals:
    void exposed();                    // the sink should draw its last frame again
    void resized(const QSize &pixels); // new size in device pixels

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_overlayActive = false;
};
