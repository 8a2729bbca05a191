#include "video/videologging.h"

Q_LOGGING_CATEGORY(lcVideo, "kdc.video")
