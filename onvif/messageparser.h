#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

namespace ONVIF {

// Reads text values out of one received SOAP message by element paths. The message is
// read once, when the parser is made; a message that is not well-formed XML (or breaks
// one of the limits below) has no values at all. A path that matches nothing, or that is
// not of the supported form, gives an empty string.
//
// Limits, for text that comes from the network: a message with a document type
// declaration is refused, so no entity of the sender's is ever expanded (only XML's own
// five and character references are read). So is a message longer than MaxMessageBytes
// (in UTF-8; larger than any datagram), one with more than MaxElements elements, or one
// with more than MaxAttributes attributes in a tag or MaxAttributesInMessage in all: the
// XML reader checks each attribute against every other of its tag, so thousands of them
// would hold the thread. Within these limits a message is read in about a millisecond; a
// device's answer has a few dozen elements and attributes.
// A value longer than MaxValueChars is refused: queryValue gives the empty string for it
// rather than a cut value. Nesting depth costs no stack: the message is read without
// recursion.
class MessageParser : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxMessageBytes = 64 * 1024;
    static constexpr int MaxTextChars = 256 * 1024;
    static constexpr int MaxValueChars = 64 * 1024;
    static constexpr int MaxElements = 1024;
    static constexpr int MaxAttributes = 256;
    static constexpr int MaxAttributesInMessage = 512;

    MessageParser(const QString &data, const QHash<QString, QString> &namespaces, QObject *parent = nullptr);
    ~MessageParser() override;

    // path is "//" followed by one or more element names separated by "/", each
    // "prefix:Name" with a prefix of the namespace table, or a bare "Name" for an element
    // in no namespace, e.g. "//d:ProbeMatches/d:ProbeMatch/d:XAddrs". The first name
    // may be at any depth, every following one is a child of the one before. The value
    // of a matched element is all the text inside it (character data, CDATA, resolved
    // entities; not comments or processing instructions). Several matches come out in
    // document order, joined by blanks; the result is trimmed of white space at both ends.
    QString queryValue(const QString &path) const;

    // The prefixes declared for every ProbeMatch (prefix to namespace name).
    static QHash<QString, QString> probeMatchNamespaces();

private:
    struct Element
    {
        int name;      // index into m_names
        int parent;    // index into m_elements, -1 for the root
        int textBegin; // the element's text is m_text.mid(textBegin, textEnd - textBegin)
        int textEnd;
    };

    // Counts elements and attributes in one pass over the bytes, before the XML reader
    // sees them; false when the message has too many.
    static bool withinMarkupLimits(const QByteArray &bytes);
    void read(const QByteArray &bytes);
    int nameId(const QString &namespaceUri, const QString &localName) const;

    QHash<QString, QString> m_namespaces;
    QHash<QString, int> m_names; // "localName namespaceUri" to id
    QVector<Element> m_elements; // in document order
    QString m_text;              // all character data inside the root, in document order
};

} // namespace ONVIF
