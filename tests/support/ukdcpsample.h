#pragma once

#include "intercom/ukdcpframes.h"

// An intercom's answer with every field set, so that a field lost or mixed up on its way
// through the program shows in a test. MAC 00:1a:2b:3c:4d:5e, VKA.IP R4 at 192.168.1.20.
inline Ukdcp::DeviceInfo sampleIntercom()
{
    Ukdcp::DeviceInfo d;
    d.mac = QByteArray::fromHex("001a2b3c4d5e");
    d.type = Ukdcp::TypeVkaIp;
    d.model = Ukdcp::ModelVkaIpR4;
    d.serial = "SN123";
    d.firmware = "1.02.7";
    d.hardware = 3;
    d.pbxState = 1;
    d.writeUnlock = 1;
    d.dhcp = 0;
    d.ip = QByteArray::fromHex("c0a80114");
    d.netmask = QByteArray::fromHex("ffffff00");
    d.gateway = QByteArray::fromHex("c0a80101");
    d.dns = QByteArray::fromHex("08080808");
    d.usrp = 0;
    d.server = "pbx.example";
    return d;
}

// The sample intercom at another address and MAC (twelve hex digits).
inline Ukdcp::DeviceRecord sampleIntercomAt(const char *ip, const char *mac)
{
    Ukdcp::DeviceInfo d = sampleIntercom();
    d.mac = QByteArray::fromHex(mac);
    d.ip = Ukdcp::ipv4TextToBytes(QString::fromLatin1(ip));
    return Ukdcp::DeviceRecord{d, QHostAddress()};
}
