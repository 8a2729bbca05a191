#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QString>

// Opens a list row's context menu as a right click on the row would, and returns the action
// of that menu with the given object name (null when the menu has none, or no menu opened).
inline QAction *rowMenuAction(QWidget *window, QAbstractItemView *view, int row, const char *name)
{
    const QPoint pos = view->visualRect(view->model()->index(row, 0)).center();
    emit view->customContextMenuRequested(pos);
    const QList<QMenu *> menus = window->findChildren<QMenu *>(QStringLiteral("menu_deviceRow"));
    return menus.isEmpty() ? nullptr : menus.last()->findChild<QAction *>(QString::fromLatin1(name));
}
