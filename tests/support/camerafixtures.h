#pragma once

#include "camera/camerablocks.h"
#include "support/fakecamerasdk.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstring>
#include <initializer_list>

// Blocks and call traces the camera tests share: a camera as a login reads it, account
// lists, and the calls the scripted SDK saw in a form a table row can hold.
namespace CameraFixture {

// Bytes that differ from one another and from zero, so a byte passed through shows.
inline QByteArray pattern(int size, int seed)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char((i * seed + 3) & 0xFF);
    return out;
}

inline void setOctets(unsigned char *at, std::initializer_list<int> octets)
{
    for (int o : octets)
        *at++ = static_cast<unsigned char>(o);
}

// The network block of command 20 as a login reads it.
inline SDK_CONFIG_NET_COMMON loginNetBlock(const QByteArray &mac = "00:12:ab:34:cd:56")
{
    auto b = CameraBlock::fromBytes<SDK_CONFIG_NET_COMMON>(pattern(SDK_CONFIG_NET_COMMON::Size, 7));
    b.setHostName("cam-01");
    setOctets(b.hostIp(), {192, 168, 1, 10});
    setOctets(b.submask(), {255, 255, 255, 0});
    setOctets(b.gateway(), {192, 168, 1, 1});
    b.setTcpPort(34567);
    b.setHttpPort(80);
    b.setMaxConnections(10);
    b.setTransferMode(1);
    b.setMacText(mac);
    return b;
}

inline SDK_NetDNSConfig loginDnsBlock()
{
    SDK_NetDNSConfig b;
    setOctets(b.primary(), {192, 168, 1, 1});
    setOctets(b.secondary(), {9, 9, 9, 9});
    return b;
}

inline SDK_NetDHCPConfigAll loginDhcpBlock(bool on)
{
    auto b = CameraBlock::fromBytes<SDK_NetDHCPConfigAll>(pattern(SDK_NetDHCPConfigAll::Size, 5));
    b.setDhcpEnabled(on);
    return b;
}

struct AccountRecord
{
    QByteArray name;
    QByteArray storedPassword;
    QByteArray group = "user";
    QList<QByteArray> rights;
};

// The account list of command 1 with these records.
inline QByteArray accountsBlock(const QList<AccountRecord> &accounts)
{
    QByteArray block(CameraAccounts::BlockSize, '\0');
    CameraBlock::setInt32At(reinterpret_cast<unsigned char *>(block.data()), CameraAccounts::CountOffset,
                            accounts.size());
    for (int i = 0; i < accounts.size(); ++i) {
        CameraAccountRecord r;
        std::memset(r.bytes, 0, sizeof(r.bytes));
        r.setGroup(accounts.at(i).group);
        r.setName(accounts.at(i).name);
        r.setPassword(accounts.at(i).storedPassword);
        r.setRights(accounts.at(i).rights);
        block.replace(CameraAccounts::recordOffset(i), CameraAccountRecord::Size, CameraBlock::toBytes(r));
    }
    return block;
}

// The camera calls in order, as "read:20 write:37 control".
inline QString trace(const QList<FakeCameraSdk::Call> &calls)
{
    QStringList parts;
    for (const FakeCameraSdk::Call &c : calls) {
        if (c.op == FakeCameraSdk::Op::Read)
            parts << QStringLiteral("read:%1").arg(c.command);
        else if (c.op == FakeCameraSdk::Op::Write)
            parts << QStringLiteral("write:%1").arg(c.command);
        else if (c.op == FakeCameraSdk::Op::Control)
            parts << QStringLiteral("control");
    }
    return parts.join(QLatin1Char(' '));
}

// The last write of a command (an empty call when there was none).
inline FakeCameraSdk::Call lastWrite(const QList<FakeCameraSdk::Call> &calls, int command)
{
    FakeCameraSdk::Call found;
    for (const FakeCameraSdk::Call &c : calls)
        if (c.op == FakeCameraSdk::Op::Write && c.command == command)
            found = c;
    return found;
}

} // namespace CameraFixture
