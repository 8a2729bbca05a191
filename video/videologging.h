#pragma once

#include <QLoggingCategory>

// The live preview's lines, enabled for debug by default so they reach the debug stream;
// QT_LOGGING_RULES can quiet them.
Q_DECLARE_LOGGING_CATEGORY(lcVideo)
