#pragma once

#include "onvif/onvifstatus.h"
#include "onvif/xmlelement.h"

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

// Reads a camera's SOAP answer. The answer comes from the network and is untrusted: it is
// read with QXmlStreamReader into a small element tree within fixed limits, a DTD or an
// entity reference ends the read at once (nothing a document declares is ever expanded),
// and a truncated or otherwise broken document is refused as a whole.
namespace ONVIF::SoapReader {

struct Limits
{
    int maxBytes = 1024 * 1024;
    int maxDepth = 32;       // real answers nest about 10 deep
    int maxElements = 20000; // the tree's size, whatever the bytes hold
};

struct QualifiedName
{
    QString namespaceUri;
    QString name;
    bool operator==(const QualifiedName &o) const { return namespaceUri == o.namespaceUri && name == o.name; }
};

struct Fault
{
    QualifiedName code;              // SOAP 1.2 Code/Value, or SOAP 1.1 faultcode
    QVector<QualifiedName> subcodes; // SOAP 1.2 Subcode/Value, outermost first
    QString reason;                  // first Reason/Text, or faultstring
};

struct Answer
{
    // Ok with a payload; the fault's outcome for a fault; Refused, TooLarge or Malformed
    // when the bytes are not a readable SOAP envelope.
    Status status;
    XmlElement payload; // the first element inside Body (null for an empty Body)
    bool isFault = false;
    Fault fault;
};

// Reads any XML document within the limits; a null element and a status other than Ok
// when it cannot.
XmlElement readDocument(const QByteArray &data, Status *status, const Limits &limits = Limits());

// Reads a SOAP 1.2 or 1.1 envelope and takes its Body apart.
Answer readAnswer(const QByteArray &data, const Limits &limits = Limits());

// What a fault means for the caller: NotAuthorized for ter:NotAuthorized and the
// WS-Security failures, NotSupported for ter:ActionNotSupported, InvalidArgument for
// ter:InvalidArgVal and ter:InvalidArgs, else Fault.
Outcome outcomeForFault(const Fault &fault);

} // namespace ONVIF::SoapReader
