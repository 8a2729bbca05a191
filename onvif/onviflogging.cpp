/*
 * Defines the logging category the header declares, named kdc.onvif.
 */
#include "onvif/onviflogging.h"

Q_LOGGING_CATEGORY(lcOnvif, "kdc.onvif")
