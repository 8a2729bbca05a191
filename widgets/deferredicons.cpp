#include "widgets/deferredicons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>

#include <functional>

namespace {

// An icon that asks for its real self the first time it is drawn or measured.
class DeferredIconEngine : public QIconEngine
{
public:
    explicit DeferredIconEngine(std::function<QIcon()> resolve)
        : m_resolve(std::move(resolve))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override
    {
        return icon().availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("kdc_deferred"); }
    QIconEngine *clone() const override
    {
        auto *copy = new DeferredIconEngine(m_resolve);
        copy->m_icon = m_icon;
        copy->m_resolved = m_resolved;
        return copy;
    }
    void virtual_hook(int id, void *data) override
    {
        // Asking whether there is an icon at all must not look it up: the style's own
        // pictures stand in for a theme without one, so there always is.
        if (id == QIconEngine::IsNullHook) {
            *static_cast<bool *>(data) = m_resolved && m_icon.isNull();
            return;
        }
        QIconEngine::virtual_hook(id, data);
    }

private:
    QIcon icon() const
    {
        if (!m_resolved) {
            m_icon = m_resolve();
            m_resolved = true;
        }
        return m_icon;
    }

    std::function<QIcon()> m_resolve;
    mutable QIcon m_icon;
    mutable bool m_resolved = false;
};

// The icons of dialog buttons, and of a line edit's clear button (shown only once the
// field holds text).
bool isDeferredIcon(QStyle::StandardPixmap icon)
{
    switch (icon) {
    case QStyle::SP_DialogOkButton:
    case QStyle::SP_DialogCancelButton:
    case QStyle::SP_DialogHelpButton:
    case QStyle::SP_DialogOpenButton:
    case QStyle::SP_DialogSaveButton:
    case QStyle::SP_DialogCloseButton:
    case QStyle::SP_DialogApplyButton:
    case QStyle::SP_DialogResetButton:
    case QStyle::SP_DialogDiscardButton:
    case QStyle::SP_DialogYesButton:
    case QStyle::SP_DialogNoButton:
    case QStyle::SP_DialogYesToAllButton:
    case QStyle::SP_DialogNoToAllButton:
    case QStyle::SP_DialogSaveAllButton:
    case QStyle::SP_DialogAbortButton:
    case QStyle::SP_DialogRetryButton:
    case QStyle::SP_DialogIgnoreButton:
    case QStyle::SP_RestoreDefaultsButton:
    case QStyle::SP_LineEditClearButton:
        return true;
    default:
        return false;
    }
}

} // namespace

DeferredDialogIconStyle::DeferredDialogIconStyle() = default;

QIcon DeferredDialogIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                            const QWidget *widget) const
{
    if (!isDeferredIcon(standardIcon))
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    const QPointer<QStyle> base = baseStyle();
    return QIcon(
        new DeferredIconEngine([base, standardIcon] { return base ? base->standardIcon(standardIcon) : QIcon(); }));
}
