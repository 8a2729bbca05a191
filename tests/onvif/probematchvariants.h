/*
 * Builds each document by recursion: next chooses the root shape, then envelope, header,
 * probeMatches, match, field and value nest their parts through element. element passes a Scope of
 * in-scope prefix bindings down to each content callback, so a child's prefix choice sees what its
 * ancestors declared. Every random draw comes from one QRandomGenerator through pick and chance,
 * so the order of the calls fixes the output for a seed. m_entities carries the entity names
 * declared in a document's DOCTYPE, so value pieces can refer to them. paths gives the queries run
 * on every document, using the prefixes d, wsa, wsa5 and SOAP-ENV.
 */
#pragma once

#include <QHash>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// A seeded generator of ProbeMatch answers in the many shapes the XML allows, and some it
// does not: elements reordered, duplicated, missing or unknown; prefixes of every kind
// for the same namespace, default namespaces, wrong namespace names; white space,
// comments, processing instructions, CDATA, character and entity references, nested
// elements inside the values; document type declarations; text cut short or damaged.
// The same seed gives the same documents.
namespace Variants {

// Other serves as the namespace of wrapper, extension and inline elements, as an unused binding,
// and as a wrong addressing namespace.
inline const QString Soap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
inline const QString Wsd2005 = QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery");
inline const QString Wsd2009 = QStringLiteral("http://docs.oasis-open.org/ws-dd/ns/discovery/2009/01");
inline const QString Wsa2004 = QStringLiteral("http://schemas.xmlsoap.org/ws/2004/08/addressing");
inline const QString Wsa2005 = QStringLiteral("http://www.w3.org/2005/08/addressing");
inline const QString Other = QStringLiteral("urn:kvarel:test:other");

// The paths asked of every variant: the searcher's five, and a few more of the same form.
inline QStringList paths()
{
    // The first six paths share this ProbeMatches/ProbeMatch stem. The last two carry no prefix,
    // so they name elements that are in no namespace.
    const QString m = QStringLiteral("//d:ProbeMatches/d:ProbeMatch/");
    return {m + QStringLiteral("wsa:EndpointReference/wsa:Address"),
            m + QStringLiteral("d:Types"),
            m + QStringLiteral("d:Scopes"),
            m + QStringLiteral("d:XAddrs"),
            m + QStringLiteral("d:MetadataVersion"),
            m + QStringLiteral("wsa5:EndpointReference/wsa5:Address"),
            QStringLiteral("//d:Scopes"),
            QStringLiteral("//d:ProbeMatch"),
            QStringLiteral("//SOAP-ENV:Envelope/SOAP-ENV:Body/d:ProbeMatches"),
            QStringLiteral("//Scopes"),
            QStringLiteral("//ProbeMatch/Scopes")};
}

class Generator
{
public:
    // The seed is used only here. Any draw added, removed or reordered anywhere in the class
    // shifts every later document for that seed.
    explicit Generator(quint32 seed)
        : m_rng(seed)
    {
    }

    // One whole document, possibly damaged.
    QString next()
    {
        // The list is cleared before prolog runs, so piece can only refer to entities that this
        // document's own DOCTYPE declares.
        m_entities.clear();
        QString doc = prolog();
        const Scope none;
        // pick(20) sends one draw in 20 to each of the first two cases: a bare ProbeMatches root,
        // or an Envelope holding the list directly with no Header or Body. The other 18 in 20
        // build the full envelope.
        switch (pick(20)) {
        case 0:
            doc += probeMatches(none); // the matches as the root
            break;
        case 1:
            doc += element(Soap12, QStringLiteral("Envelope"), none,
                           [this](const Scope &s) -> QString { return probeMatches(s); });
            break;
        default:
            doc += envelope(none);
        }
        // Whatever comes after the root element: up to three items of white space, comments or
        // processing instructions.
        doc += misc(3);
        if (chance(3))
            doc += oneOf({QStringLiteral("<extra/>"), QStringLiteral("tail"), QStringLiteral("&amp;")});
        // About 6 documents in 100 are damaged after they are fully built.
        return chance(6) ? damage(doc) : doc;
    }

    // bounded gives a value from 0 to n - 1, so n must be at least 1. damage returns early on an
    // empty document, and value passes word.size() + 1, to keep it so.
    int pick(int n) { return int(m_rng.bounded(n)); }
    // pick(100) gives 0 to 99, so chance(3) is true for 3 of the 100 values. chance(0) is never
    // true and chance(100) always is.
    bool chance(int percent) { return pick(100) < percent; }

private:
    using Scope = QHash<QString, QString>; // prefix (empty for the default) to namespace
    using Content = std::function<QString(const Scope &)>;

    // Each entry is equally likely. The list must not be empty.
    QString oneOf(const QStringList &list) { return list.at(pick(list.size())); }

    QString prolog()
    {
        QString s;
        if (chance(3))
            s += QChar(0xFEFF);
        if (chance(3))
            s += QStringLiteral(" \n"); // white space before the declaration: not allowed
        // 85% of documents get a declaration, and 75% of those get the usual one. The rest include
        // encodings that do not match the text actually written, version 1.1, and one with no
        // version.
        if (chance(85))
            s += chance(75) ? QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
                            : oneOf({QStringLiteral("<?xml version=\"1.0\"?>"),
                                     QStringLiteral("<?xml version='1.0' encoding='utf-8' standalone='yes'?>"),
                                     QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
                                     QStringLiteral("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>"),
                                     QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"),
                                     QStringLiteral("<?xml version=\"1.1\" encoding=\"UTF-8\"?>"),
                                     QStringLiteral("<?xml encoding=\"UTF-8\"?>")});
        s += misc(2);
        // 12% of documents get a DOCTYPE. Cases 1, 2 and 4 declare entities, and their names go
        // into m_entities for piece to use.
        if (chance(12)) {
            switch (pick(5)) {
            case 0:
                s += QStringLiteral("<!DOCTYPE Envelope>");
                break;
            case 1:
                s += QStringLiteral("<!DOCTYPE Envelope [ <!ENTITY dev \"onvif://www.onvif.org/name/Dev&#38;Co\"> ]>");
                m_entities << QStringLiteral("dev");
                break;
            case 2:
                s += QStringLiteral("<!DOCTYPE Envelope [ <!ENTITY sp \" \"> <!ENTITY tag \"<b>x</b>\"> ]>");
                m_entities << QStringLiteral("sp") << QStringLiteral("tag");
                break;
            case 3:
                s += QStringLiteral("<!DOCTYPE Envelope SYSTEM \"file:///nonexistent.dtd\">");
                break;
            default:
                s += QStringLiteral("<!DOCTYPE Envelope [ <!ENTITY ext SYSTEM \"file:///nonexistent.txt\"> ]>");
                m_entities << QStringLiteral("ext");
            }
            s += misc(2);
        }
        return s;
    }

    // White space, comments and processing instructions between elements.
    QString misc(int most)
    {
        QString s;
        // pick(most + 1) gives from 0 to most items; misc(1) adds either nothing or one item, each
        // half the time.
        for (int i = pick(most + 1); i > 0; --i)
            s += oneOf({QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("\r\n  "), QStringLiteral("\t"),
                        QStringLiteral("<!-- note -->"), QStringLiteral("<!---->"),
                        QStringLiteral("<?kvarel step=\"1\"?>"), QStringLiteral("<?pi?>")});
        return s;
    }

    // Returns the prefix for an element in namespace ns and records any binding it needs in
    // declared. For example, with scope {"s": Soap12} and ns Soap12, the 70% branch returns "s".
    // Otherwise 25% of the time it declares Soap12 as the default namespace and returns an empty
    // prefix, or it binds a listed name such as "d" to Soap12. A listed name already bound
    // elsewhere is rebound for this element and everything inside it.
    QString prefixFor(const QString &ns, const Scope &scope, Scope &declared)
    {
        // An in-scope binding, when there is one and it is taken.
        if (chance(70)) {
            if (scope.value(QString()) == ns && !ns.isEmpty() && chance(50))
                return QString();
            // QHash iteration order is unspecified, so if several prefixes are bound to ns, which
            // one is reused is not fixed.
            for (auto it = scope.cbegin(); it != scope.cend(); ++it)
                if (!it.key().isEmpty() && it.value() == ns)
                    return it.key();
        }
        // An element in no namespace cannot take a prefix. If a default namespace is in scope, it
        // is undone with an empty xmlns binding.
        if (ns.isEmpty()) {
            if (!scope.value(QString()).isEmpty())
                declared.insert(QString(), QString());
            return QString();
        }
        const QString prefix =
            chance(25)
                ? QString()
                : oneOf({QStringLiteral("d"), QStringLiteral("wsdd"), QStringLiteral("dis"), QStringLiteral("wsa"),
                         QStringLiteral("wsadis"), QStringLiteral("a"), QStringLiteral("SOAP-ENV"), QStringLiteral("s"),
                         QStringLiteral("tdn"), QStringLiteral("n\u00e9"), QStringLiteral("ns1")});
        declared.insert(prefix, ns);
        return prefix;
    }

    // Builds one element with its namespace declarations, an optional attribute, its content and
    // its end tag. The content is built only after this element's bindings are settled, so it sees
    // them.
    QString element(const QString &ns, const QString &local, const Scope &outer, const Content &content)
    {
        Scope declared;
        if (chance(10)) // a binding nobody uses, possibly hiding an outer one
            declared.insert(oneOf({QStringLiteral("d"), QStringLiteral("wsa"), QStringLiteral("x")}),
                            oneOf({Other, Wsd2009, Wsd2005, Wsa2004}));
        const QString prefix = prefixFor(ns, outer, declared);
        // The bindings in force inside the element are the outer ones with this element's own
        // declarations laid over them.
        Scope scope = outer;
        for (auto it = declared.cbegin(); it != declared.cend(); ++it)
            scope.insert(it.key(), it.value());
        // For example: outer {"d": Wsd2005}, unused binding {"d": Other}, and prefixFor reuses
        // "d". The scope then says Other, so "d" is declared again as Wsd2005 and the unused
        // binding is dropped. Unused bindings never use the empty key, so a reused default
        // namespace cannot be hidden this way.
        if (!prefix.isEmpty() && scope.value(prefix) != ns) { // the unused binding took the prefix back
            declared.insert(prefix, ns);
            scope.insert(prefix, ns);
        }
        const QString name = prefix.isEmpty() ? local : QString(prefix + QLatin1Char(':') + local);
        QString s = QLatin1Char('<') + name;
        // Declarations are written in QHash order. The empty key becomes a plain xmlns, including
        // xmlns="" when prefixFor undoes the default namespace.
        for (auto it = declared.cbegin(); it != declared.cend(); ++it)
            s += (it.key().isEmpty() ? QStringLiteral(" xmlns") : QString(QStringLiteral(" xmlns:") + it.key())) +
                 QStringLiteral("=\"") + it.value() + QLatin1Char('"');
        if (chance(10))
            s += oneOf(
                {QStringLiteral(" id=\"1\""), QStringLiteral(" note='a &amp; b'"), QStringLiteral("  lang = \"en\" ")});
        const QString inner = content(scope);
        // Empty content gives a self-closing tag half the time, and an explicit start and end tag
        // otherwise.
        if (inner.isEmpty() && chance(50))
            return s + QStringLiteral("/>");
        // The end tag repeats the same qualified name. In 5% of cases it has white space before
        // the closing >, which XML allows.
        return s + QLatin1Char('>') + inner + QStringLiteral("</") + name + QLatin1String(chance(5) ? " >" : ">");
    }

    // The Header appears 85% of the time, and the Body always does.
    QString envelope(const Scope &scope)
    {
        return element(Soap12, QStringLiteral("Envelope"), scope, [this](const Scope &s) -> QString {
            QString inner = misc(1);
            if (chance(85))
                inner += element(Soap12, QStringLiteral("Header"), s,
                                 [this](const Scope &h) -> QString { return header(h); });
            inner += misc(1);
            inner += element(Soap12, QStringLiteral("Body"), s, [this](const Scope &b) -> QString {
                QString body = misc(1);
                // pick(25) gives each of cases 0 to 3 a 4% share and the default an 84% share.
                switch (pick(25)) {
                case 0: // a match without its list
                    body += match(b, discoveryNs());
                    break;
                case 1: // two lists
                    body += probeMatches(b);
                    body += misc(1);
                    body += probeMatches(b);
                    break;
                case 2: // the list one level deeper
                    body += element(Other, QStringLiteral("Wrap"), b,
                                    [this](const Scope &w) -> QString { return probeMatches(w); });
                    break;
                case 3: // no namespace at all
                    // Both this list and its match are in no namespace, which only the unprefixed
                    // paths can reach.
                    body += element(QString(), QStringLiteral("ProbeMatches"), b, [this](const Scope &w) -> QString {
                        const QString inner = match(w, QString());
                        return inner + misc(1);
                    });
                    break;
                default:
                    body += probeMatches(b);
                }
                return body + misc(1);
            });
            return inner + misc(1);
        });
    }

    // The addressing namespace is drawn once, so MessageID, RelatesTo and Action share it. An
    // unused Scopes element may sit between RelatesTo and Action.
    QString header(const Scope &s)
    {
        QString h;
        const QString wsa = addressingNs();
        // The same fixed MessageID and RelatesTo text as in Samples::probeMatch.
        h += element(wsa, QStringLiteral("MessageID"), s, [](const Scope &) -> QString {
            return QStringLiteral("uuid:1419d68a-1dd2-11b2-a105-000000000001");
        });
        h += misc(1);
        h += element(wsa, QStringLiteral("RelatesTo"), s, [](const Scope &) -> QString {
            return QStringLiteral("uuid:{5c8e6a4e-0d7e-4c2a-9b55-6f6b2d1e0a11}");
        });
        if (chance(30)) // a value element where no path looks
            h += element(Wsd2005, QStringLiteral("Scopes"), s,
                         [](const Scope &) -> QString { return QStringLiteral("header scope"); });
        h += element(wsa, QStringLiteral("Action"), s,
                     [](const Scope &) -> QString { return Wsd2005 + QStringLiteral("/ProbeMatches"); });
        return h + misc(1);
    }

    QString discoveryNs()
    {
        // Values 0 to 84 give Wsd2005 (85%), 85 to 92 give Wsd2009 (8%), 93 to 95 add a trailing
        // slash (3%), and 96 to 99 use an upper-case scheme (4%). Namespace names compare as exact
        // strings, so the last two are different namespaces.
        const int r = pick(100);
        return r < 85   ? Wsd2005
               : r < 93 ? Wsd2009
               : r < 96 ? QString(Wsd2005 + QLatin1Char('/'))
                        : QStringLiteral("HTTP://schemas.xmlsoap.org/ws/2005/04/discovery");
    }

    QString addressingNs()
    {
        // Wsa2004 88% of the time; otherwise each of the three listed choices is equally likely,
        // about 4% each.
        return chance(88) ? Wsa2004 : oneOf({Wsa2005, QString(Wsa2004 + QLatin1Char('/')), Other});
    }

    QString probeMatches(const Scope &scope)
    {
        // The namespace is drawn once per list and captured, so the matches and any nested list
        // use it unless redrawn.
        const QString ns = discoveryNs();
        return element(ns, QStringLiteral("ProbeMatches"), scope, [this, ns](const Scope &s) -> QString {
            QString inner = misc(1);
            // One list in ten is empty. Otherwise it holds one match, and in 25% of those 0 to 2
            // more, so at most three.
            const int count = pick(10) == 0 ? 0 : 1 + (chance(25) ? pick(3) : 0);
            for (int i = 0; i < count; ++i) {
                // Most matches share the list's namespace; some do not.
                inner += match(s, chance(92) ? ns : discoveryNs());
                inner += misc(1);
                // After each match, a 3% chance of a nested ProbeMatches list holding a single
                // match.
                if (chance(3))
                    inner += element(ns, QStringLiteral("ProbeMatches"), s,
                                     [this, ns](const Scope &n) -> QString { return match(n, ns); });
            }
            return inner;
        });
    }

    QString match(const Scope &scope, const QString &ns)
    {
        return element(ns, QStringLiteral("ProbeMatch"), scope, [this, ns](const Scope &s) -> QString {
            // The addressing namespace is drawn once per match and captured by the
            // EndpointReference field.
            const QString wsa = addressingNs();
            QVector<Content> fields{
                [this, wsa](const Scope &f) -> QString {
                    return element(wsa, QStringLiteral("EndpointReference"), f, [this, wsa](const Scope &e) -> QString {
                        QString r = misc(1);
                        if (chance(10))
                            r += element(wsa, QStringLiteral("ReferenceProperties"), e,
                                         [](const Scope &) -> QString { return QString(); });
                        // 5% of the time the Address namespace is drawn again, and that draw may
                        // still give the same namespace as EndpointReference.
                        r += element(chance(95) ? wsa : addressingNs(), QStringLiteral("Address"), e,
                                     [this](const Scope &a) -> QString {
                                         return value(a,
                                                      QStringLiteral("urn:uuid:2419d68a-2dd2-21b2-a205-001241000001"));
                                     });
                        // A second Address in 5% of references, in the reference's own namespace.
                        if (chance(5))
                            r += element(wsa, QStringLiteral("Address"), e, [this](const Scope &a) -> QString {
                                return value(a, QStringLiteral("urn:second"));
                            });
                        return r + misc(1);
                    });
                },
                [this, ns](const Scope &f) -> QString {
                    return field(ns, QStringLiteral("Types"), f, QStringLiteral("tdn:NetworkVideoTransmitter"));
                },
                [this, ns](const Scope &f) -> QString {
                    return field(
                        ns, QStringLiteral("Scopes"), f,
                        QStringLiteral("onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/hardware/IPC "
                                       "onvif://www.onvif.org/name/Kvarel"));
                },
                [this, ns](const Scope &f) -> QString {
                    return field(ns, QStringLiteral("XAddrs"), f,
                                 QStringLiteral("http://192.0.2.100/onvif/device_service"));
                },
                [this, ns](const Scope &f) -> QString {
                    return field(ns, QStringLiteral("MetadataVersion"), f, QStringLiteral("1"));
                },
            };
            if (chance(30))
                for (int i = fields.size() - 1; i > 0; --i)
                    std::swap(fields[i], fields[pick(i + 1)]);
            QString inner = misc(1);
            for (const Content &f : qAsConst(fields)) {
                // 92% of the time a field is written, and in 6% of those it is written twice. The
                // other 8% of the time it is left out.
                for (int copies = chance(92) ? 1 + (chance(6) ? 1 : 0) : 0; copies > 0; --copies) {
                    inner += f(s);
                    inner += misc(1);
                }
                // After each field slot, an 8% chance of an Extension element in either the
                // match's namespace or Other.
                if (chance(8))
                    inner +=
                        element(chance(50) ? ns : Other, QStringLiteral("Extension"), s,
                                [this](const Scope &x) -> QString { return value(x, QStringLiteral("extra text")); });
            }
            return inner;
        });
    }

    QString field(const QString &ns, const QString &local, const Scope &scope, const QString &text)
    {
        // 3% of the time the field's namespace is drawn again. The nested copy inside it uses the
        // original ns, not the redrawn one.
        return element(
            chance(97) ? ns : discoveryNs(), local, scope, [this, ns, local, text](const Scope &s) -> QString {
                if (chance(3)) // the same name again, one level down
                    return element(ns, local, s, [this, text](const Scope &n) -> QString { return value(n, text); });
                return value(s, text);
            });
    }

    // The text of a value element: the plain value most of the time, otherwise cut into
    // pieces written in any of the ways XML allows.
    QString value(const Scope &scope, const QString &plain)
    {
        // 45% plain text. Of the rest, 4% are empty and the remainder are built up in pieces.
        if (chance(45))
            return plain;
        if (chance(4))
            return QString();
        QString s;
        if (chance(40))
            s += oneOf({QStringLiteral(" "), QStringLiteral("\n   "), QStringLiteral("\r\n\t"), QStringLiteral("\r"),
                        QStringLiteral("&#32;"), QStringLiteral("&#x9;"), QStringLiteral("&#13;"),
                        QStringLiteral("\u00a0")});
        // Splitting on single spaces gives three words for the Scopes value and one for the other
        // values. Each gap is refilled from the separator list, which has a plain space twice and
        // so favors it.
        const QStringList words = plain.split(QLatin1Char(' '));
        for (int w = 0; w < words.size(); ++w) {
            QString word = words.at(w);
            if (chance(25)) { // split the word in two, something in between
                // cut ranges from 0 to the word's length, so the piece can land before the first
                // character or after the last.
                const int cut = pick(word.size() + 1);
                word = word.left(cut) + piece(scope) + word.mid(cut);
            }
            s += word;
            if (w + 1 < words.size())
                s += oneOf({QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("  "), QStringLiteral("\n"),
                            QStringLiteral("\t"), QStringLiteral("&#10;"), QStringLiteral("<![CDATA[ ]]>")});
        }
        if (chance(30))
            s += piece(scope);
        if (chance(40))
            s += oneOf({QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral(" \r\n "), QStringLiteral("&#xA0;"),
                        QStringLiteral("\t\t")});
        return s;
    }

    QString piece(const Scope &scope)
    {
        // pick(14) gives cases 0 to 7 a 1-in-14 share each, and the default a 6-in-14 share.
        switch (pick(14)) {
        case 0:
            return oneOf({QStringLiteral("&amp;"), QStringLiteral("&lt;"), QStringLiteral("&gt;"),
                          QStringLiteral("&quot;"), QStringLiteral("&apos;")});
        case 1:
            return oneOf({QStringLiteral("&#65;"), QStringLiteral("&#x42;"), QStringLiteral("&#x1F600;"),
                          QStringLiteral("&#233;")});
        case 2:
            return oneOf({QStringLiteral("<![CDATA[a<b>&c]]>"), QStringLiteral("<![CDATA[]]>"),
                          QStringLiteral("<![CDATA[ x ]]>")});
        case 3:
            return oneOf({QStringLiteral("<!-- inner -->"), QStringLiteral("<?inner pi?>")});
        case 4:
            return element(Other, QStringLiteral("b"), scope, [this](const Scope &) -> QString {
                return oneOf({QStringLiteral("in"), QString(), QStringLiteral(" ")});
            });
        case 5:
            return oneOf({QStringLiteral("\u00e9\u4e2d"), QStringLiteral("\U0001F600"), QStringLiteral("\u2028")});
        case 6:
            // Refers to one of this document's declared entities, or falls back to &amp; when the
            // prolog declared none.
            return m_entities.isEmpty()
                       ? QStringLiteral("&amp;")
                       : QString(QLatin1Char('&') + m_entities.at(pick(m_entities.size())) + QLatin1Char(';'));
        case 7: // not well-formed
            if (chance(30))
                return oneOf({QStringLiteral("&"), QStringLiteral("<"), QStringLiteral("&nbsp;"), QStringLiteral("]]>"),
                              QStringLiteral("\x01"), QStringLiteral("&#0;"), QStringLiteral("<a>"),
                              QStringLiteral("</a>")});
            // 70% of case 7 still produces a well-formed reference.
            return QStringLiteral("&amp;");
        default:
            return oneOf({QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("x"), QStringLiteral("<!---->"),
                          QStringLiteral("<![CDATA[\n]]>")});
        }
    }

    QString damage(QString doc)
    {
        if (doc.isEmpty())
            return doc;
        // Four kinds of damage, equally likely. Truncation keeps 0 to size - 1 characters, so at
        // least the last character goes. The removal stops at the end of the text. Duplication
        // inserts a copy of the character at its own position. The last kind turns the first < at
        // or after a random position into >, and changes nothing if there is none.
        switch (pick(4)) {
        case 0:
            return doc.left(pick(doc.size()));
        case 1:
            return doc.remove(pick(doc.size()), 1 + pick(3));
        case 2: {
            const int at = pick(doc.size());
            return doc.insert(at, doc.at(at));
        }
        default: {
            const int at = doc.indexOf(QLatin1Char('<'), pick(doc.size()));
            if (at >= 0)
                doc[at] = QLatin1Char('>');
            return doc;
        }
        }
    }

    QRandomGenerator m_rng;
    // Entity names declared by the current document's DOCTYPE, refilled by prolog at the start of
    // each call to next.
    QStringList m_entities;
};

} // namespace Variants
