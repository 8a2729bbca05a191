#include "onvif/messageparser.h"

#include <QAbstractMessageHandler>
#include <QUrl>

namespace ONVIF {

namespace {

// The query engine reports every malformed answer as a warning. An answer from the
// network that does not parse simply has no values; there is nothing to report.
class QuietHandler : public QAbstractMessageHandler
{
protected:
    void handleMessage(QtMsgType, const QString &, const QUrl &, const QSourceLocation &) override {}
};

QAbstractMessageHandler *quietHandler()
{
    static QuietHandler handler;
    return &handler;
}

} // namespace

MessageParser::MessageParser(const QString &data, const QHash<QString, QString> &namespaces, QObject *parent)
    : QObject(parent)
{
    buffer.setData(data.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    query.setMessageHandler(quietHandler());
    query.bindVariable(QStringLiteral("inputDocument"), &buffer);
    for (auto it = namespaces.cbegin(); it != namespaces.cend(); ++it)
        prolog += QStringLiteral("declare namespace ") + it.key() + QStringLiteral(" = \"") + it.value()
                  + QStringLiteral("\";\n");
}

MessageParser::~MessageParser()
{
    buffer.close();
}

QString MessageParser::queryValue(const QString &path)
{
    query.setQuery(prolog + QStringLiteral("doc($inputDocument)") + path + QStringLiteral("/string()"), QUrl());
    if (!query.isValid())
        return QString();
    // Read as string values, not as serialised XML: a scope with "&" stays "&". Several
    // matches come out blank-separated, in document order.
    QStringList values;
    if (!query.evaluateTo(&values))
        return QString();
    return values.join(QLatin1Char(' ')).trimmed();
}

QHash<QString, QString> MessageParser::probeMatchNamespaces()
{
    static const QHash<QString, QString> table = [] {
        const QString onvif = QStringLiteral("http://www.onvif.org/");
        const QString events = onvif + QStringLiteral("ver10/events/wsdl");
        const QString analytics = onvif + QStringLiteral("ver20/analytics/wsdl");
        const QString network = onvif + QStringLiteral("ver10/network/wsdl");
        const QString addressing = QStringLiteral("http://schemas.xmlsoap.org/ws/2004/08/addressing");
        const QString oasisWss = QStringLiteral("http://docs.oasis-open.org/wss/2004/01/");
        return QHash<QString, QString>{
            {QStringLiteral("SOAP-ENV"), QStringLiteral("http://www.w3.org/2003/05/soap-envelope")},
            {QStringLiteral("SOAP-ENC"), QStringLiteral("http://www.w3.org/2003/05/soap-encoding")},
            {QStringLiteral("xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")},
            {QStringLiteral("xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema")},
            {QStringLiteral("c14n"), QStringLiteral("http://www.w3.org/2001/10/xml-exc-c14n#")},
            {QStringLiteral("wsu"), oasisWss + QStringLiteral("oasis-200401-wss-wssecurity-utility-1.0.xsd")},
            {QStringLiteral("xenc"), QStringLiteral("http://www.w3.org/2001/04/xmlenc#")},
            {QStringLiteral("ds"), QStringLiteral("http://www.w3.org/2000/09/xmldsig#")},
            {QStringLiteral("wsse"), oasisWss + QStringLiteral("oasis-200401-wss-wssecurity-secext-1.0.xsd")},
            {QStringLiteral("wsa5"), addressing},
            {QStringLiteral("xmime"), QStringLiteral("http://tempuri.org/xmime.xsd")},
            {QStringLiteral("xop"), QStringLiteral("http://www.w3.org/2004/08/xop/include")},
            {QStringLiteral("wsa"), addressing},
            {QStringLiteral("tt"), onvif + QStringLiteral("ver10/schema")},
            {QStringLiteral("wsbf"), QStringLiteral("http://docs.oasis-open.org/wsrf/bf-2")},
            {QStringLiteral("wstop"), QStringLiteral("http://docs.oasis-open.org/wsn/t-1")},
            {QStringLiteral("d"), QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery")},
            {QStringLiteral("wsr"), QStringLiteral("http://docs.oasis-open.org/wsrf/r-2")},
            {QStringLiteral("dndl"), network + QStringLiteral("/DiscoveryLookupBinding")},
            {QStringLiteral("dnrd"), network + QStringLiteral("/RemoteDiscoveryBinding")},
            {QStringLiteral("dn"), network},
            {QStringLiteral("tad"), onvif + QStringLiteral("ver10/analyticsdevice/wsdl")},
            {QStringLiteral("tanae"), analytics + QStringLiteral("/AnalyticsEngineBinding")},
            {QStringLiteral("tanre"), analytics + QStringLiteral("/RuleEngineBinding")},
            {QStringLiteral("tan"), analytics},
            {QStringLiteral("tds"), onvif + QStringLiteral("ver10/device/wsdl")},
            {QStringLiteral("tetcp"), events + QStringLiteral("/CreatePullPointBinding")},
            {QStringLiteral("tete"), events + QStringLiteral("/EventBinding")},
            {QStringLiteral("tetnc"), events + QStringLiteral("/NotificationConsumerBinding")},
            {QStringLiteral("tetnp"), events + QStringLiteral("/NotificationProducerBinding")},
            {QStringLiteral("tetpp"), events + QStringLiteral("/PullPointBinding")},
            {QStringLiteral("tetpps"), events + QStringLiteral("/PullPointSubscriptionBinding")},
            {QStringLiteral("tev"), events},
            {QStringLiteral("tetps"), events + QStringLiteral("/PausableSubscriptionManagerBinding")},
            {QStringLiteral("wsnt"), QStringLiteral("http://docs.oasis-open.org/wsn/b-2")},
            {QStringLiteral("tetsm"), events + QStringLiteral("/SubscriptionManagerBinding")},
            {QStringLiteral("timg"), onvif + QStringLiteral("ver20/imaging/wsdl")},
            {QStringLiteral("timg10"), onvif + QStringLiteral("ver10/imaging/wsdl")},
            {QStringLiteral("tls"), onvif + QStringLiteral("ver10/display/wsdl")},
            {QStringLiteral("tmd"), onvif + QStringLiteral("ver10/deviceIO/wsdl")},
            {QStringLiteral("tptz"), onvif + QStringLiteral("ver20/ptz/wsdl")},
            {QStringLiteral("trc"), onvif + QStringLiteral("ver10/recording/wsdl")},
            {QStringLiteral("trp"), onvif + QStringLiteral("ver10/replay/wsdl")},
            {QStringLiteral("trt"), onvif + QStringLiteral("ver10/media/wsdl")},
            {QStringLiteral("trv"), onvif + QStringLiteral("ver10/receiver/wsdl")},
            {QStringLiteral("tse"), onvif + QStringLiteral("ver10/search/wsdl")},
            {QStringLiteral("tns1"), onvif + QStringLiteral("ver10/schema")},
            // No query uses the two topic namespaces of outside parties; they are declared
            // only so that a path naming them compiles.
            {QStringLiteral("tnsn"), QStringLiteral("http://www.example.com/2011/event/topics")},
            {QStringLiteral("tnsavg"), QStringLiteral("http://www.example.com/onvif/ver10/topics")},
        };
    }();
    return table;
}

} // namespace ONVIF
