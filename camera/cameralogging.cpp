#include "camera/cameralogging.h"

Q_LOGGING_CATEGORY(lcCamera, "kdc.camera")
// A category of its own under the window's name: a folder below app/ cannot use app's.
Q_LOGGING_CATEGORY(lcSession, "kdc.app")
