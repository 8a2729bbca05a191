#pragma once

#include <QLoggingCategory>

// The camera searcher's and the ONVIF client's lines, enabled for debug by default so they
// reach the debug stream; QT_LOGGING_RULES can quiet them.
Q_DECLARE_LOGGING_CATEGORY(lcOnvif)
