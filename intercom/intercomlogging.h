#pragma once

#include <QLoggingCategory>

// The intercom searcher's and panel's lines, enabled for debug by default so they reach the
// debug stream; QT_LOGGING_RULES can quiet them.
Q_DECLARE_LOGGING_CATEGORY(lcIntercom)
