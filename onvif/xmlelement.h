#pragma once

#include <QString>
#include <QVector>

#include <memory>

namespace ONVIF {

// One element of an XML answer that the SOAP reader has read and checked, as a handle
// into the read tree (cheap to copy; the tree lives while a handle holds it). A null
// element stands for "not there": every look-up on it gives null elements and empty
// texts, so a parser can walk a path without checking each step.
class XmlElement
{
public:
    struct Attribute
    {
        QString namespaceUri;
        QString name;
        QString value;
    };
    struct Node
    {
        QString namespaceUri;
        QString name;
        QString text;          // character data directly inside the element
        QString textNamespace; // for a text "prefix:local": the namespace bound to prefix there
        QVector<Attribute> attributes;
        int parent = -1;
        int firstChild = -1;
        int nextSibling = -1;
    };
    using Tree = QVector<Node>;

    XmlElement() = default;
    XmlElement(std::shared_ptr<const Tree> tree, int index);

    bool isNull() const { return !m_tree || m_index < 0; }
    QString namespaceUri() const;
    QString name() const;
    bool is(const QString &namespaceUri, const QString &name) const;

    // The element's own character data, trimmed.
    QString text() const;
    // Text of the form "prefix:local" (a QName, as fault codes are): the namespace bound to
    // the prefix where the element stands, and the local part.
    QString textNamespace() const;
    QString textLocalName() const;

    // An attribute by local name, whatever its namespace; empty when absent.
    QString attribute(const QString &name) const;
    QVector<Attribute> attributes() const;

    XmlElement firstChild() const;
    XmlElement nextSibling() const;
    // The first child element of that name, or null.
    XmlElement child(const QString &namespaceUri, const QString &name) const;
    QVector<XmlElement> children(const QString &namespaceUri, const QString &name) const;
    QVector<XmlElement> children() const;
    // Trimmed text of the first child of that name; empty when there is none.
    QString childText(const QString &namespaceUri, const QString &name) const;

private:
    const Node *node() const;

    std::shared_ptr<const Tree> m_tree;
    int m_index = -1;
};

} // namespace ONVIF
