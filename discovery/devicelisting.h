#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One device as the list shows it and as it leaves the program (the list's export, the
// command-line listing): plain text fields, whichever mechanism found it. Empty fields are
// not known for that device.
struct ListedDevice
{
    enum class Mode { Intercom, Camera };
    // How the device answered: the intercom search, the cameras' own search, WS-Discovery.
    enum class Mechanism { Ukdcp, CameraSearch, WsDiscovery };

    Mode mode = Mode::Intercom;
    Mechanism mechanism = Mechanism::Ukdcp;
    QString model;
    QString address; // IPv4, dotted
    QString mask;
    QString gateway;
    QString mac; // as the list shows it
    QString serial;
    QString firmware;
    QStringList conflictMacs; // the other devices' MACs on the same address
    QDateTime searchTime;     // when the search that found it started

    bool hasConflict() const { return !conflictMacs.isEmpty(); }
};
Q_DECLARE_METATYPE(ListedDevice)

namespace DeviceListing {

// The MAC in one canonical form (six bytes, lower-case hex, ":"-separated), or an empty
// string when the text is not a MAC (an endpoint address without one, say). Accepts ":"
// or "-" between bytes, or twelve hex digits without separators.
QString canonicalMac(const QString &text);

// Two answers that name the same address come from two devices: within one mechanism when
// their MACs differ; across mechanisms (a camera answers both of its searches) only when
// both MACs are well-formed and differ. Answers naming different addresses are never
// compared: the caller keys by address first.
bool differentDevices(const ListedDevice &a, const ListedDevice &b);

// The list as text. CSV: semicolon-separated, UTF-8 with a byte-order mark (so that a
// spreadsheet reads Polish text right), a header line, fields quoted where needed. JSON:
// an array of objects. Table: aligned columns for a terminal. Every form carries mode,
// model, address, mask, gateway, MAC, serial, firmware, the conflict mark (with the other
// MACs) and the time of the search.
QByteArray toCsv(const QList<ListedDevice> &devices);
QByteArray toJson(const QList<ListedDevice> &devices);
QString toTable(const QList<ListedDevice> &devices);

QString modeName(ListedDevice::Mode mode);

} // namespace DeviceListing
