/*
 * Turns answer bytes into an XmlElement tree and then into an Answer. readDocument streams through
 * QXmlStreamReader and appends each element to a flat vector with parent, first-child and
 * next-sibling indices. Stacks of open elements, their last children and their namespace
 * declarations run alongside. Fault codes written as prefixed text are resolved against those
 * declarations when each element closes. readAnswer checks the envelope and takes the first Body
 * child as payload; for a Fault it reads the code, subcodes and reason per SOAP version, and
 * outcomeForFault maps them to an Outcome.
 */
#include "onvif/soapreader.h"

#include "onvif/onvifnamespaces.h"

#include <QXmlStreamReader>

#include <memory>

namespace ONVIF::SoapReader {

namespace {

QString prefixNamespace(const QVector<QXmlStreamNamespaceDeclarations> &scopes, const QStringRef &prefix)
{
    // Searches from the innermost scope outward, so an inner redeclaration of a prefix wins; an
    // undeclared prefix gives an empty string.
    for (int i = scopes.size() - 1; i >= 0; --i) {
        for (const QXmlStreamNamespaceDeclaration &d : scopes.at(i)) {
            if (d.prefix() == prefix)
                return d.namespaceUri().toString();
        }
    }
    return QString();
}

// Fault codes are QNames in text; their prefix is resolved where the element stands.
void resolveTextName(XmlElement::Node &node, const QVector<QXmlStreamNamespaceDeclarations> &scopes)
{
    // For text such as "ter:NotAuthorized" the prefix "ter" is looked up. Text with no colon, a
    // leading colon, a prefix over 64 characters or a total over 256 is left unresolved.
    const QString value = node.text.trimmed();
    const int colon = value.indexOf(QLatin1Char(':'));
    if (colon <= 0 || colon > 64 || value.size() > 256)
        return;
    const QString prefix = value.left(colon);
    node.textNamespace = prefixNamespace(scopes, QStringRef(&prefix));
}

QualifiedName textName(const XmlElement &e)
{
    return {e.textNamespace(), e.textLocalName()};
}

} // namespace

XmlElement readDocument(const QByteArray &data, Status *status, const Limits &limits)
{
    auto fail = [status](Outcome outcome, const QString &detail) {
        *status = Status::fail(outcome, detail);
        return XmlElement();
    };
    // Checked before parsing starts, so an oversized answer is never tokenised.
    if (data.size() > limits.maxBytes)
        return fail(Outcome::TooLarge, QStringLiteral("%1 bytes").arg(data.size()));

    auto tree = std::make_shared<XmlElement::Tree>();
    QVector<int> open;      // indices of the elements not yet closed
    QVector<int> lastChild; // per open element, its last child so far
    QVector<QXmlStreamNamespaceDeclarations> scopes;
    QXmlStreamReader xml(data);
    bool rootSeen = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        // A DTD is refused even when it declares nothing, so nothing it declares can ever take
        // effect.
        case QXmlStreamReader::DTD:
            return fail(Outcome::Refused, QStringLiteral("DTD"));
        case QXmlStreamReader::EntityReference:
            return fail(Outcome::Refused, QStringLiteral("entity reference"));
        case QXmlStreamReader::StartElement: {
            if (open.isEmpty() && rootSeen)
                return fail(Outcome::Malformed, QStringLiteral("second root element"));
            // With maxDepth 32, up to 32 elements may be open; the 33rd nested start fails.
            if (open.size() >= limits.maxDepth)
                return fail(Outcome::Malformed, QStringLiteral("nested deeper than %1").arg(limits.maxDepth));
            if (tree->size() >= limits.maxElements)
                return fail(Outcome::Malformed, QStringLiteral("more than %1 elements").arg(limits.maxElements));
            rootSeen = true;
            XmlElement::Node node;
            node.namespaceUri = xml.namespaceUri().toString();
            node.name = xml.name().toString();
            const QXmlStreamAttributes attributes = xml.attributes();
            node.attributes.reserve(attributes.size());
            for (const QXmlStreamAttribute &a : attributes)
                node.attributes.append({a.namespaceUri().toString(), a.name().toString(), a.value().toString()});
            // The new node's index is its position in the flat tree. It is linked either as the
            // parent's first child or as its previous sibling's next, which keeps children in
            // document order without per-node lists.
            const int index = tree->size();
            if (!open.isEmpty()) {
                node.parent = open.last();
                int &last = lastChild.last();
                if (last < 0)
                    (*tree)[open.last()].firstChild = index;
                else
                    (*tree)[last].nextSibling = index;
                last = index;
            }
            tree->append(std::move(node));
            open.append(index);
            lastChild.append(-1);
            // Pushed in step with open and lastChild, so all three stacks always have the same
            // size.
            scopes.append(xml.namespaceDeclarations());
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty()) {
                // Resolved before the scope is popped, so the element's own declarations still
                // apply.
                resolveTextName((*tree)[open.last()], scopes);
                open.removeLast();
                lastChild.removeLast();
                scopes.removeLast();
            }
            break;
        case QXmlStreamReader::Characters:
            // Text outside the root is only white space, or the reader reports an error.
            if (!open.isEmpty())
                (*tree)[open.last()].text += xml.text();
            break;
        default:
            break; // declaration, comments, processing instructions
        }
    }
    // Checked after the loop: a truncated document ends with a reader error and is refused as a
    // whole.
    if (xml.hasError())
        return fail(Outcome::Malformed, xml.errorString());
    if (!rootSeen)
        return fail(Outcome::Malformed, QStringLiteral("no element"));
    *status = Status();
    // The root is always node 0, the first element appended.
    return XmlElement(std::move(tree), 0);
}

Answer readAnswer(const QByteArray &data, const Limits &limits)
{
    Answer answer;
    const XmlElement root = readDocument(data, &answer.status, limits);
    if (!answer.status.ok())
        return answer;
    const QString env = root.namespaceUri();
    // Both SOAP 1.2 and 1.1 are accepted, and env is reused for the Body and Fault lookups, so
    // each must be in the envelope's own namespace.
    if (root.name() != QLatin1String("Envelope") || (env != Ns::Soap12 && env != Ns::Soap11)) {
        answer.status = Status::fail(Outcome::Malformed, QStringLiteral("not a SOAP envelope"));
        return answer;
    }
    const XmlElement body = root.child(env, QStringLiteral("Body"));
    if (body.isNull()) {
        answer.status = Status::fail(Outcome::Malformed, QStringLiteral("no SOAP body"));
        return answer;
    }
    answer.payload = body.firstChild();
    if (!answer.payload.is(env, QStringLiteral("Fault")))
        return answer;

    answer.isFault = true;
    const XmlElement f = answer.payload;
    Fault &fault = answer.fault;
    if (env == Ns::Soap12) {
        const XmlElement code = f.child(env, QStringLiteral("Code"));
        fault.code = textName(code.child(env, QStringLiteral("Value")));
        // Subcodes nest; the depth cap bounds the walk.
        for (XmlElement sub = code.child(env, QStringLiteral("Subcode")); !sub.isNull();
             sub = sub.child(env, QStringLiteral("Subcode")))
            fault.subcodes.append(textName(sub.child(env, QStringLiteral("Value"))));
        fault.reason = f.child(env, QStringLiteral("Reason")).childText(env, QStringLiteral("Text"));
    } else {
        // SOAP 1.1 names its fault's children without a namespace.
        fault.code = textName(f.child(QString(), QStringLiteral("faultcode")));
        fault.reason = f.childText(QString(), QStringLiteral("faultstring"));
    }
    // Joins the names, e.g. code "Sender" with subcode "NotAuthorized" and reason "bad" gives
    // "Sender/NotAuthorized (bad)"; the reason is cut at 200 characters.
    QString detail = fault.code.name;
    for (const QualifiedName &s : qAsConst(fault.subcodes))
        detail += QLatin1Char('/') + s.name;
    if (!fault.reason.isEmpty())
        detail += QStringLiteral(" (") + fault.reason.left(200) + QLatin1Char(')');
    answer.status = Status::fail(outcomeForFault(fault), detail);
    return answer;
}

Outcome outcomeForFault(const Fault &fault)
{
    // The code is checked first, then the subcodes from outermost in.
    QVector<QualifiedName> names = fault.subcodes;
    names.prepend(fault.code);
    // Some cameras use the ter prefix without declaring it; the local name still tells.
    auto matches = [](const QualifiedName &n, const QString &ns, const char *local) {
        // A name with an empty namespace, as left by an undeclared prefix, matches on its local
        // name alone.
        return n.name == QLatin1String(local) && (n.namespaceUri == ns || n.namespaceUri.isEmpty());
    };
    // Authorization failures are searched in a full pass first, so NotAuthorized in a subcode wins
    // over ActionNotSupported in the code.
    for (const QualifiedName &n : qAsConst(names)) {
        if (matches(n, Ns::Error, "NotAuthorized") || matches(n, Ns::Wsse, "FailedAuthentication") ||
            matches(n, Ns::Wsse, "InvalidSecurityToken") || matches(n, Ns::Wsse, "InvalidSecurity") ||
            matches(n, Ns::Wsse, "FailedCheck"))
            return Outcome::NotAuthorized;
    }
    for (const QualifiedName &n : qAsConst(names)) {
        if (matches(n, Ns::Error, "ActionNotSupported"))
            return Outcome::NotSupported;
        if (matches(n, Ns::Error, "InvalidArgVal") || matches(n, Ns::Error, "InvalidArgs"))
            return Outcome::InvalidArgument;
    }
    return Outcome::Fault;
}

} // namespace ONVIF::SoapReader
