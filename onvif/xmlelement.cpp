/*
 * Answers every query on one element of a parsed XML tree that several handles share through a
 * shared pointer to a flat vector of nodes. A handle is that pointer plus an index. node() maps a
 * null handle to nullptr, and each accessor turns nullptr into an empty string, an empty list or a
 * null element. Navigation follows the firstChild and nextSibling indices stored in each node, so
 * the child look-ups walk one sibling chain in document order and stop at a -1 link.
 */
#include "onvif/xmlelement.h"

namespace ONVIF {

XmlElement::XmlElement(std::shared_ptr<const Tree> tree, int index)
    : m_tree(std::move(tree))
    , m_index(m_tree && index >= 0 && index < m_tree->size() ? index : -1)
{
}

const XmlElement::Node *XmlElement::node() const
{
    return isNull() ? nullptr : &m_tree->at(m_index);
}

QString XmlElement::namespaceUri() const
{
    const Node *n = node();
    return n ? n->namespaceUri : QString();
}

QString XmlElement::name() const
{
    const Node *n = node();
    return n ? n->name : QString();
}

bool XmlElement::is(const QString &namespaceUri, const QString &name) const
{
    const Node *n = node();
    return n && n->name == name && n->namespaceUri == namespaceUri;
}

QString XmlElement::text() const
{
    const Node *n = node();
    return n ? n->text.trimmed() : QString();
}

QString XmlElement::textNamespace() const
{
    const Node *n = node();
    return n ? n->textNamespace : QString();
}

QString XmlElement::textLocalName() const
{
    const QString value = text();
    // Splits at the first colon: "s:Sender" gives "Sender", and a text with no colon is returned
    // whole.
    const int colon = value.indexOf(QLatin1Char(':'));
    return colon < 0 ? value : value.mid(colon + 1);
}

QString XmlElement::attribute(const QString &name) const
{
    const Node *n = node();
    if (!n)
        return QString();
    for (const Attribute &a : n->attributes) {
        if (a.name == name)
            return a.value;
    }
    return QString();
}

QVector<XmlElement::Attribute> XmlElement::attributes() const
{
    const Node *n = node();
    return n ? n->attributes : QVector<Attribute>();
}

XmlElement XmlElement::firstChild() const
{
    const Node *n = node();
    return n ? XmlElement(m_tree, n->firstChild) : XmlElement();
}

XmlElement XmlElement::nextSibling() const
{
    const Node *n = node();
    return n ? XmlElement(m_tree, n->nextSibling) : XmlElement();
}

XmlElement XmlElement::child(const QString &namespaceUri, const QString &name) const
{
    for (XmlElement c = firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.is(namespaceUri, name))
            return c;
    }
    return XmlElement();
}

QVector<XmlElement> XmlElement::children(const QString &namespaceUri, const QString &name) const
{
    QVector<XmlElement> found;
    for (XmlElement c = firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.is(namespaceUri, name))
            found.append(c);
    }
    return found;
}

QVector<XmlElement> XmlElement::children() const
{
    QVector<XmlElement> found;
    for (XmlElement c = firstChild(); !c.isNull(); c = c.nextSibling())
        found.append(c);
    return found;
}

QString XmlElement::childText(const QString &namespaceUri, const QString &name) const
{
    return child(namespaceUri, name).text();
}

} // namespace ONVIF
