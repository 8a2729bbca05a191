/*
 * Turns a received SOAP message into flat tables that path queries can walk. The constructor
 * checks the UTF-8 size and a cheap count of tags and attributes. read() then streams the XML
 * once, giving each distinct pair of namespace and local name a small integer id. For every
 * element it records that id, its parent's index and its span in one shared text buffer.
 * queryValue() resolves a path's prefixes through the table given at construction, maps each step
 * to a name id and matches elements by walking parent links upward. A failed read leaves every
 * table empty, so every query then gives an empty string.
 */
#include "onvif/messageparser.h"

#include <QVarLengthArray>
#include <QXmlStreamReader>

namespace ONVIF {

namespace {

// Letters or "_" may start a name; digits, "-", "." and marks may only follow.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_') || c == QLatin1Char('-') ||
           c == QLatin1Char('.') || c == QChar(0xB7);
}

// A name without a colon, as XML namespaces allow for prefixes and local names.
bool isNcName(const QStringRef &s)
{
    // An empty part, as in "//a//b" or a trailing "/", fails here and makes the whole query empty.
    if (s.isEmpty() || !isNameStart(s.at(0)))
        return false;
    for (const QChar c : s)
        if (!isNameChar(c))
            return false;
    return true;
}

QString nameKey(const QString &namespaceUri, const QString &localName)
{
    // A local name holds no blank, so the key splits only one way.
    return localName + QLatin1Char(' ') + namespaceUri;
}

} // namespace

MessageParser::MessageParser(const QString &data, const QHash<QString, QString> &namespaces, QObject *parent)
    : QObject(parent)
    , m_namespaces(namespaces)
{
    // The bytes, not the text: an encoding named in the XML declaration applies to them.
    const QByteArray bytes = data.toUtf8();
    // When either check fails read() is never called, so the tables stay empty and every query
    // answers with the empty string.
    if (bytes.size() <= MaxMessageBytes && withinMarkupLimits(bytes))
        read(bytes);
}

bool MessageParser::withinMarkupLimits(const QByteArray &bytes)
{
    // A rough reading that can only count too many: a "<" that starts a name opens a tag,
    // and each "=" in the tag outside a quoted value is an attribute. Comments, CDATA and
    // processing instructions are skipped to their first ">", which a real message's
    // never hold before their end.
    int elements = 0;
    int attributes = 0; // of the tag
    int allAttributes = 0;
    // Outside is text between tags and end tags, Tag is inside a start tag, Quoted is inside an
    // attribute value, and Other is inside "<!" or "<?" markup.
    enum { Outside, Tag, Quoted, Other } state = Outside;
    char quote = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        switch (state) {
        case Outside:
            if (c == '<') {
                const char next = i + 1 < bytes.size() ? bytes.at(i + 1) : '\0';
                // "<!" covers comments, CDATA and a DOCTYPE; the reader itself refuses the DOCTYPE
                // later.
                if (next == '!' || next == '?') {
                    state = Other;
                } else if (next != '/') {
                    state = Tag;
                    attributes = 0;
                    if (++elements > MaxElements)
                        return false;
                }
            }
            break;
        case Tag:
            if (c == '>') {
                state = Outside;
            } else if (c == '"' || c == '\'') {
                state = Quoted;
                quote = c;
            } else if (c == '=' && (++attributes > MaxAttributes || ++allAttributes > MaxAttributesInMessage)) {
                return false;
            }
            break;
        case Quoted:
            // Only the same kind of quote closes the value, so an apostrophe inside "..." is plain
            // text.
            if (c == quote)
                state = Tag;
            break;
        case Other:
            if (c == '>')
                state = Outside;
            break;
        }
    }
    return true;
}

MessageParser::~MessageParser() = default;

void MessageParser::read(const QByteArray &bytes)
{
    // QXmlStreamReader reports start and end events without recursion, and the open list stands in
    // for a stack, so deep nesting only grows that vector.
    QXmlStreamReader reader(bytes);
    QVector<int> open; // the elements started and not yet ended, innermost last
    bool ok = true;
    while (ok && !reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString key = nameKey(reader.namespaceUri().toString(), reader.name().toString());
            // A name not yet seen gets the next free id, the table's size before insertion. The
            // first three distinct names become 0, 1 and 2, and a repeat looks up its earlier id.
            const int name = m_names.value(key, m_names.size());
            if (name == m_names.size())
                m_names.insert(key, name);
            // Both text bounds start at the buffer's current end. Text of nested elements is
            // appended in between, so a parent's span covers its children's text: for
            // <A>x<B>y</B>z</A> A's span holds "xyz" and B's "y".
            m_elements.append(Element{name, open.isEmpty() ? -1 : open.last(), m_text.size(), m_text.size()});
            open.append(m_elements.size() - 1);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty()) {
                // The end is fixed when the element closes; the well-formed stream always closes
                // the innermost open element, which is open.last().
                m_elements[open.last()].textEnd = m_text.size();
                open.removeLast();
            }
            break;
        case QXmlStreamReader::DTD:
            // Entities declared by the sender could make a few kilobytes into megabytes
            // of text; no device's answer needs a document type.
            ok = false;
            break;
        case QXmlStreamReader::Characters:
            // Outside the root there can only be white space, which belongs to no element.
            if (!open.isEmpty()) {
                // The total check runs before appending, so the buffer never passes MaxTextChars;
                // a message that would pass it is dropped whole.
                if (m_text.size() + reader.text().size() > MaxTextChars)
                    ok = false;
                else
                    m_text += reader.text();
            }
            break;
        default:
            break;
        }
    }
    // A stream error, such as malformed or truncated XML, or a refusal above, discards everything
    // read so far, so no query sees a half-read message.
    if (!ok || reader.hasError()) {
        m_names.clear();
        m_elements.clear();
        m_text.clear();
    }
}

int MessageParser::nameId(const QString &namespaceUri, const QString &localName) const
{
    // -1 when the message never used that name.
    return m_names.value(nameKey(namespaceUri, localName), -1);
}

QString MessageParser::queryValue(const QString &path) const
{
    // Only paths that search from any depth are supported; anything else gives the empty string.
    if (!path.startsWith(QLatin1String("//")))
        return QString();
    // The names of the path, outermost first, as ids of names the message holds.
    QVarLengthArray<int, 8> steps;
    bool known = true;
    // "//d:ProbeMatch/d:XAddrs" splits into "d:ProbeMatch" and "d:XAddrs". A step without a colon
    // keeps the empty namespace, which is what the reader reports for elements in no namespace.
    for (const QStringRef &step : path.midRef(2).split(QLatin1Char('/'))) {
        const int colon = step.indexOf(QLatin1Char(':'));
        const QStringRef prefix = colon < 0 ? QStringRef() : step.left(colon);
        const QStringRef local = colon < 0 ? step : step.mid(colon + 1);
        if ((colon >= 0 && !isNcName(prefix)) || !isNcName(local))
            return QString();
        // A prefix missing from the table makes the whole path invalid, not merely unmatched.
        const auto ns = colon < 0 ? m_namespaces.cend() : m_namespaces.constFind(prefix.toString());
        if (colon >= 0 && ns == m_namespaces.cend())
            return QString();
        const int id = nameId(colon < 0 ? QString() : ns.value(), local.toString());
        known = known && id >= 0;
        steps.append(id);
    }
    // A step whose name the message never holds can match no element, so the scan over the
    // elements is skipped.
    if (!known)
        return QString();

    QString value;
    bool first = true;
    for (int i = 0; i < m_elements.size(); ++i) {
        // The element matches when it and its ancestors carry the path's names, innermost last.
        int e = i;
        int s = steps.size() - 1;
        // For steps [ProbeMatches, ProbeMatch, XAddrs] and an XAddrs element whose parent is
        // ProbeMatch and grandparent ProbeMatches, s runs from 2 down to -1 and the element
        // matches. A parent of another name stops the loop with s still at 0 or more, and the
        // element is skipped. Reaching the root (e = -1) with steps left also fails, so the first
        // step may sit at any depth but no higher than the root.
        while (s >= 0 && e >= 0 && m_elements.at(e).name == steps.at(s)) {
            e = m_elements.at(e).parent;
            --s;
        }
        if (s >= 0)
            continue;
        const Element &match = m_elements.at(i);
        const int length = match.textEnd - match.textBegin;
        // The separator counts toward the cap. With a cap of 10, values of 5 and 5 characters need
        // 11 and are refused rather than cut.
        if (value.size() + (first ? 0 : 1) + length > MaxValueChars)
            return QString();
        if (!first)
            value += QLatin1Char(' ');
        value += m_text.midRef(match.textBegin, length);
        first = false;
    }
    // Two matches "a" and "b" give "a b"; blanks around the whole result are trimmed, those inside
    // are kept.
    return value.trimmed();
}

QHash<QString, QString> MessageParser::probeMatchNamespaces()
{
    // Built once on first call; a static local's initialisation is thread-safe in C++. Several
    // prefixes share a namespace name (wsa and wsa5, tt and tns1), so paths written with either
    // prefix resolve to the same element names.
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
            // No query uses the two topic namespaces of outside parties; they are listed
            // only so that a path naming them is accepted.
            {QStringLiteral("tnsn"), QStringLiteral("http://www.example.com/2011/event/topics")},
            {QStringLiteral("tnsavg"), QStringLiteral("http://www.example.com/onvif/ver10/topics")},
        };
    }();
    return table;
}

} // namespace ONVIF
