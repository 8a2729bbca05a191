#pragma once

#include <QLoggingCategory>

// The camera's lines, enabled for debug by default so they reach the debug stream;
// QT_LOGGING_RULES can quiet them.
Q_DECLARE_LOGGING_CATEGORY(lcCamera)
// The camera session's login and logout lines: the window wrote them before the session
// moved here, and they keep the window's category, "kdc.app", so that one rule still
// quiets or shows all of the window's lines.
Q_DECLARE_LOGGING_CATEGORY(lcSession)
