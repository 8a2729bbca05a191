// The listing's rows as the window's list takes them from the searchers' records: the
// intercom record, the cameras' own search answer (through the codec that reads it) and
// the ProbeMatch (through the searcher's parser).

#include "app/devicelister.h"
#include "onvif/camerasearchcodec.h"
#include "onvif/devicesearcher.h"
#include "onvif/probematchsamples.h"
#include "support/ukdcpsample.h"

#include <QtTest>

using Mode = ListedDevice::Mode;
using Mechanism = ListedDevice::Mechanism;
namespace CameraSearch = ONVIF::CameraSearch;
using Record = QHash<QString, QString>;

namespace {

// The fields a row is checked by, one text.
QString fields(const ListedDevice &d)
{
    // Joins the mode name, the mechanism number and the seven text fields with "|". One QCOMPARE
    // then checks the whole row, and a failure prints every field.
    return QStringList{DeviceListing::modeName(d.mode),
                       QString::number(int(d.mechanism)),
                       d.model,
                       d.address,
                       d.mask,
                       d.gateway,
                       d.mac,
                       d.serial,
                       d.firmware}
        .join(QLatin1Char('|'));
}

// Builds the same text as fields(): mode name and mechanism number first, then rest, which must
// already hold the seven remaining fields joined by "|".
QString expected(Mode mode, Mechanism mechanism, const char *rest)
{
    return DeviceListing::modeName(mode) + QLatin1Char('|') + QString::number(int(mechanism)) + QLatin1Char('|') +
           QString::fromUtf8(rest);
}

// Runs camera answer fields through the codec as the searcher does. It encodes them as a datagram
// of the given form, classifies it, takes its body and splits it into a record, with sender as the
// address the datagram came from.
QHash<QString, QString> searchAnswer(CameraSearch::AnswerKind form, const QList<CameraSearch::Field> &answerFields,
                                     const char *sender)
{
    const QByteArray datagram = CameraSearch::encodeAnswer(form, answerFields);
    return CameraSearch::splitAnswer(CameraSearch::classify(datagram), CameraSearch::bodyText(datagram),
                                     QString::fromLatin1(sender));
}

// Shorthand for one answer field made from two Latin-1 strings.
CameraSearch::Field f(const char *name, const char *value)
{
    return {QString::fromLatin1(name), QString::fromLatin1(value)};
}

} // namespace

class TestDeviceLister : public QObject
{
    Q_OBJECT
private slots:
    void intercom_data();
    void intercom();
    void cameraSearchAnswer_data();
    void cameraSearchAnswer();
    void probeMatch_data();
    void probeMatch();
};

// The same intercom answered from three senders. Every row expects the same address, so the row's
// address must come from the device's own info, not from record.sender.
void TestDeviceLister::intercom_data()
{
    QTest::addColumn<QString>("sender");
    QTest::newRow("answered from its address") << QStringLiteral("192.168.1.20");
    QTest::newRow("answered from another address") << QStringLiteral("192.168.1.99");
    QTest::newRow("sender unknown") << QString();
}

void TestDeviceLister::intercom()
{
    QFETCH(QString, sender);
    Ukdcp::DeviceRecord record;
    record.info = sampleIntercom();
    // An empty sender leaves record.sender as it was made, with no address set.
    if (!sender.isEmpty())
        record.sender = QHostAddress(sender);
    // The window's row: the address the device gives, the MAC in pairs joined by "-".
    QCOMPARE(fields(DeviceLister::fromIntercom(record)),
             expected(Mode::Intercom, Mechanism::Ukdcp,
                      "VKA.IP R4|192.168.1.20|255.255.255.0|192.168.1.1|00-1a-2b-3c-4d-5e|SN123|1.02.7"));
}

// Each row pairs a record with the row text it must give. The model field is empty in every
// expected row, and firmware stays empty unless SoftWareVersion is in the answer.
void TestDeviceLister::cameraSearchAnswer_data()
{
    QTest::addColumn<Record>("record");
    QTest::addColumn<QString>("row");
    const QList<CameraSearch::Field> full{f("GateWay", "0x010200C0"), f("HostIP", "0x640200C0"),
                                          f("MAC", "00:12:41:6a:00:01"), f("SN", "CAM0001"),
                                          f("Submask", "0x00FFFFFF")};
    const QString row = expected(Mode::Camera, Mechanism::CameraSearch,
                                 "|192.0.2.100|255.255.255.0|192.0.2.1|00-12-41-6a-00-01|CAM0001|");
    QTest::newRow("form A") << searchAnswer(CameraSearch::AnswerKind::FormA, full, "192.0.2.100") << row;
    // Form B carries the same fields and must give exactly the row form A gives.
    QTest::newRow("form B") << searchAnswer(CameraSearch::AnswerKind::FormB, full, "192.0.2.100") << row;
    QTest::newRow("with firmware") << searchAnswer(CameraSearch::AnswerKind::FormA,
                                                   full + QList<CameraSearch::Field>{f("SoftWareVersion", "V4.03.R11")},
                                                   "192.0.2.100")
                                   << expected(
                                          Mode::Camera, Mechanism::CameraSearch,
                                          "|192.0.2.100|255.255.255.0|192.0.2.1|00-12-41-6a-00-01|CAM0001|V4.03.R11");
    // The window lists the camera where the answer came from, not where it says it is.
    QTest::newRow("answer names another address")
        << searchAnswer(CameraSearch::AnswerKind::FormA, full, "192.0.2.150")
        << expected(Mode::Camera, Mechanism::CameraSearch,
                    "|192.0.2.150|255.255.255.0|192.0.2.1|00-12-41-6a-00-01|CAM0001|");
    QTest::newRow("sender unknown: the answer's address")
        << Record{{QStringLiteral("HostIP"), QStringLiteral("0x650200C0")},
                  {QStringLiteral("MAC"), QStringLiteral("00:12:41:6a:00:02")}}
        << expected(Mode::Camera, Mechanism::CameraSearch, "|192.0.2.101|||00-12-41-6a-00-02||");
    // A gateway in dotted form and a submask that isn't a hex word both give empty fields, and a
    // missing HostIP doesn't matter because the address comes from the sender.
    QTest::newRow("fields missing or not address words")
        << searchAnswer(CameraSearch::AnswerKind::FormA,
                        {f("GateWay", "192.0.2.1"), f("MAC", "00:12:41:6a:00:03"), f("Submask", "0xZZ")}, "192.0.2.102")
        << expected(Mode::Camera, Mechanism::CameraSearch, "|192.0.2.102|||00-12-41-6a-00-03||");
}

void TestDeviceLister::cameraSearchAnswer()
{
    QFETCH(Record, record);
    QFETCH(QString, row);
    QCOMPARE(fields(DeviceLister::fromCameraSearch(record)), row);
}

// An empty expected row stands for a match that must give no device at all.
void TestDeviceLister::probeMatch_data()
{
    QTest::addColumn<QString>("match");
    QTest::addColumn<QString>("row"); // empty: not listed
    const QString camera = QStringLiteral("camera|2||192.0.2.100|||%1||");
    QTest::newRow("MAC at the end of the endpoint")
        << Samples::match(Samples::Address, Samples::Scopes, Samples::XAddrs)
        << camera.arg(QLatin1String("00-12-41-00-00-01"));
    QTest::newRow("MAC with colons") << Samples::match(
                                            QStringLiteral("urn:uuid:2419d68a-2dd2-21b2-a205-00:12:41:00:00:02"),
                                            Samples::Scopes, Samples::XAddrs)
                                     << camera.arg(QLatin1String("00-12-41-00-00-02"));
    // The first of the two service addresses carries port 8080, and the row still shows only
    // 192.0.2.100.
    QTest::newRow("first of several service addresses, port dropped")
        << Samples::match(Samples::Address, Samples::Scopes,
                          QStringLiteral("http://192.0.2.100:8080/onvif/device_service http://[2001:db8::1]/onvif"))
        << camera.arg(QLatin1String("00-12-41-00-00-01"));
    QTest::newRow("no onvif scope") << Samples::match(Samples::Address, QStringLiteral("urn:kvarel:type:camera"),
                                                      Samples::XAddrs)
                                    << QString();
}

void TestDeviceLister::probeMatch()
{
    QFETCH(QString, match);
    QFETCH(QString, row);
    const QHash<QString, QString> record = ONVIF::DeviceSearcher::probeMatchRecord(
        Samples::probeMatch(match).toUtf8(), QHostAddress(QStringLiteral("192.0.2.100")));
    const std::optional<ListedDevice> device = DeviceLister::fromProbeMatch(record);
    // When no row is expected, fromProbeMatch must return an empty optional, and the test ends
    // there.
    if (row.isEmpty()) {
        QVERIFY(!device);
        return;
    }
    QVERIFY(device);
    QCOMPARE(fields(*device), row);
}

QTEST_GUILESS_MAIN(TestDeviceLister)
#include "tst_devicelister.moc"
