/*
 * Turns the camera control simulator's result for a block write into what an ONVIF handler
 * answers: nothing when the write is accepted, a 400 sender fault for an invalid argument, or a
 * 500 receiver fault that carries the code.
 */
#include "onvifservices.h"
#include "cameracontrolsimulator.h"

#include "camera/cameraprotocol.h"

std::optional<OnvifReply> writeCameraBlock(const OnvifCall &call, int command, int channel, const QByteArray &data)
{
    // writeBlock takes the user by pointer while call is const, so a local copy is passed.
    QString user = call.user;
    const qint32 result = call.control->writeBlock(call.camera, command, channel, data, &user, QStringLiteral("onvif"),
                                                   {QStringLiteral("op=") + call.operation->name});
    if (result > 0 || result == CameraSdk::RestartNeeded)
        return std::nullopt;
    if (result == CameraSdk::ErrorInvalidArgument)
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("Invalid value"));
    return OnvifReply::receiverFault(QStringLiteral("ter:Action"),
                                     QStringLiteral("The camera refused the change (%1)").arg(result));
}
