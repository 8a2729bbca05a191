#pragma once

#include <QProxyStyle>

// The desktop style, with the icons of the dialog buttons (OK, Cancel, ...) and of the
// line edits' clear buttons looked up in the icon theme when a button first draws one, not
// when the button is made: the window makes its dialogs and its filter field as it starts,
// and the first look-up in the icon theme reads through the theme's folders. Installed once
// by the program over the style it would use anyway.
class DeferredDialogIconStyle : public QProxyStyle
{
    Q_OBJECT
public:
    DeferredDialogIconStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
