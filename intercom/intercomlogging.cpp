/*
 * Registers the logging category that the intercom code's debug and warning lines go to.
 */
#include "intercom/intercomlogging.h"

Q_LOGGING_CATEGORY(lcIntercom, "kdc.intercom")
