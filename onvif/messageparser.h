#pragma once

#include <QBuffer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QXmlQuery>

namespace ONVIF {

// Reads single text values out of one received SOAP message by XQuery paths. Anything
// that does not match, does not compile or does not parse gives an empty string.
class MessageParser : public QObject
{
    Q_OBJECT
public:
    MessageParser(const QString &data, const QHash<QString, QString> &namespaces, QObject *parent = nullptr);
    ~MessageParser() override;

    // path starts with "//", e.g. "//d:ProbeMatches/d:ProbeMatch/d:XAddrs".
    QString queryValue(const QString &path);

    // The prefixes declared for every ProbeMatch (prefix to namespace name).
    static QHash<QString, QString> probeMatchNamespaces();

private:
    QXmlQuery query;
    QString prolog;
    QBuffer buffer;
};

} // namespace ONVIF
