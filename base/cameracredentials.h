#pragma once

#include <QString>

// The built-in camera account and passwords the tool logs in with. They are not compiled
// in as constants: they come from one settings source, an INI file (the path in
// KDC_SETTINGS, else "kvarel-device-config.ini" beside the program, else the same name in
// the user's or the system's configuration folder), group [camera], keys
// account / defaultPassword / secondPassword, each overridden by an environment variable
// (KDC_CAMERA_ACCOUNT, KDC_CAMERA_PASSWORD, KDC_CAMERA_SECOND_PASSWORD). The defaults are
// the values the cameras are delivered with.
struct CameraCredentials
{
    QString account;
    QString defaultPassword;
    QString secondPassword;

    // Reads the settings source now.
    static CameraCredentials load();
    // The process-wide values, read once on first use.
    static const CameraCredentials &current();
    // Path of the INI file load() reads.
    static QString settingsFilePath();
};
