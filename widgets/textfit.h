#pragma once

class QWidget;

// The forms give their labels, buttons and check boxes widths drawn for a narrower font
// than a Linux desktop's. This widens every such widget below `root` just enough for its
// text: a maximum width below the text's need is raised to it, and so is an explicit
// minimum width (which a layout would otherwise squeeze the text to). Widths where the
// text fits stay as the form gives them. Applied again, from the form's own widths, when
// the application's font changes.
void fitWidthsToText(QWidget *root);
