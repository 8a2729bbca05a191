#pragma once

class QWidget;

// Screenshots for the documentation, taken only when KDC_SCREENSHOT names a PNG file:
// after KDC_SCREENSHOT_DELAY_MS (default 3000) the window is saved there and the program
// ends. KDC_SCREENSHOT_SELECT_ROW=N first chooses row N of the device list, so a panel
// is shown filled; KDC_SCREENSHOT_CAMERAS=1 shows camera mode. Without KDC_SCREENSHOT nothing happens.
void scheduleScreenshotFromEnvironment(QWidget *window);
