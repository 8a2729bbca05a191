/*
 * Defines the five logging categories the header declares, with their names.
 */
#include "base/logging.h"

Q_LOGGING_CATEGORY(lcApp, "kdc.app")
Q_LOGGING_CATEGORY(lcIntercom, "kdc.intercom")
Q_LOGGING_CATEGORY(lcOnvif, "kdc.onvif")
Q_LOGGING_CATEGORY(lcCamera, "kdc.camera")
Q_LOGGING_CATEGORY(lcVideo, "kdc.video")
