/*
 * Gives the abstract CameraDevice its out-of-line destructor.
 */
#include "camera/cameradevice.h"

CameraDevice::~CameraDevice() = default;
