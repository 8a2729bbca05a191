#pragma once

// Process-wide run mode and video switch.
// Written only at start-up, before the main window exists; read afterwards without locking.

enum RunMode : int {
    Normal = 0,
    Service = 1,
    FullOptions = 2,
};

void setRunMode(const int &mode);
bool isNormalMode();
bool isServiceMode();
void setVideoEnabled(bool enabled);
bool isVideoEnabled();
