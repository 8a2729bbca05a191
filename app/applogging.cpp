/*
 * Defines the logging category lcApp under the name "kdc.app".
 */
#include "app/applogging.h"

Q_LOGGING_CATEGORY(lcApp, "kdc.app")
