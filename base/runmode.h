#pragma once

// Process-wide run mode (0 normal, 1 service, 2 full options) and video switch.
// Written only at start-up, before the main window exists; read afterwards without locking.

void setRunMode(const int &mode);
bool isNormalMode();
bool isServiceMode();
void setVideoEnabled(bool enabled);
bool isVideoEnabled();
