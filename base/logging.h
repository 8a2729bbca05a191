#pragma once

#include <QLoggingCategory>

// One category per subsystem, all enabled for debug by default so the diagnostic lines
// reach the debug stream; QT_LOGGING_RULES can quiet any of them.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcIntercom)
Q_DECLARE_LOGGING_CATEGORY(lcOnvif)
Q_DECLARE_LOGGING_CATEGORY(lcCamera)
Q_DECLARE_LOGGING_CATEGORY(lcVideo)
