/*
 * Checks the English translation against the program's Polish texts. The main window form and the
 * intercom panel are each built once without and once with the compiled English translator, and
 * their texts are compared; every message in the translation source is then checked to be finished
 * and to keep its source's markup, placeholders, line breaks and ampersands. initTestCase loads
 * the translator once, install adds it to the application for the current row only, and cleanup
 * removes it after each row, so every row starts in Polish. File locations come from the
 * KDC_SOURCE_DIR and KDC_BIN_DIR environment variables.
 */
#include "base/runmode.h"
#include "camera/networkconfigwidget.h"
#include "intercom/vkaconfigwidget.h"
#include "support/formcheck.h"
#include "support/testtext.h"

#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTranslator>
#include <QUiLoader>
#include <QtTest>

#include <memory>

namespace {

// Builds the form's promoted panels as the real panels, as the window's setupUi does.
class PanelLoader : public QUiLoader
{
public:
    // Unknown class names go to QUiLoader's own factory; the two panel classes are built directly,
    // so the form holds the real panels with their own child widgets, which paths such as
    // vkaConfigWidget/label_IPAddress reach.
    QWidget *createWidget(const QString &className, QWidget *parent, const QString &name) override
    {
        QWidget *panel = nullptr;
        if (className == QLatin1String("VkaConfigWidget"))
            panel = new VkaConfigWidget(parent);
        else if (className == QLatin1String("NetworkConfigWidget"))
            panel = new NetworkConfigWidget(parent);
        else
            return QUiLoader::createWidget(className, parent, name);
        // The base factory is bypassed for panels, so the name is set here; without it the path
        // lookup could not find the panel.
        panel->setObjectName(name);
        return panel;
    }
};

// The main window's form without the window (the real window would start a device search):
// forms/mainconfigwindow.ui, the file the program's form is generated from, loaded at run time
// and translated in the same context ("MainConfigWindow") as the generated form, with the real
// camera panel beside it as "cameraPanel". The generated form stays private to the window.
struct MainForm
{
    // Owns the form's top widget and, through Qt parenting, every child, cameraPanel included.
    std::unique_ptr<QWidget> window;
    MainForm()
    {
        // If KDC_SOURCE_DIR is unset or the file cannot be opened, window stays empty and the
        // fallback below applies.
        QFile file(qEnvironmentVariable("KDC_SOURCE_DIR") + QStringLiteral("/forms/mainconfigwindow.ui"));
        if (file.open(QIODevice::ReadOnly)) {
            PanelLoader loader;
            // load returns null when the file cannot be parsed, a case the fallback also covers.
            window.reset(loader.load(&file));
        }
        if (!window)
            window = std::make_unique<QMainWindow>(); // every property then reads "<no ...>"
        // Parented to the form so it is found as cameraPanel and deleted with it; it is built
        // inside the constructor, so a form made after install() gets an English camera panel too.
        auto *cameraPanel = new NetworkConfigWidget(window.get());
        cameraPanel->setObjectName(QStringLiteral("cameraPanel"));
    }

    // path is "objectName" or "parentName/objectName".
    QString property(const QString &path, const char *name) const
    {
        // Each part searches below the previous match, recursively, so a part need not be a direct
        // child; cameraPanel/pushButton_sendConfig finds the camera panel's button and not the
        // intercom panel's button of the same name.
        QObject *scope = window.get();
        const QStringList parts = path.split(QLatin1Char('/'));
        for (const QString &part : parts) {
            scope = scope->findChild<QObject *>(part);
            // The text "<no path>" never equals an expected text, so the comparison fails and
            // shows the path that was missing.
            if (!scope)
                return QStringLiteral("<no %1>").arg(path);
        }
        // A property the widget lacks gives an invalid QVariant and so an empty string.
        return scope->property(name).toString();
    }
};

// Everything between '<' and the end of the tag name: the markup a translation must keep.
QStringList tags(const QString &text)
{
    QStringList result;
    // Captures tag names only, without attributes, in their order: "<b>%1</b>" gives <b and </b,
    // so a translation that reorders or drops tags differs.
    static const QRegularExpression tag(QStringLiteral("</?[A-Za-z]+"));
    auto it = tag.globalMatch(text);
    while (it.hasNext())
        result << it.next().captured();
    return result;
}

QStringList placeholders(const QString &text)
{
    QStringList result;
    // Sorted so a translation may reorder placeholders but must use the same ones as often: "%2 of
    // %1" and "%1 of %2" both give %1, %2.
    static const QRegularExpression placeholder(QStringLiteral("%\\d+"));
    auto it = placeholder.globalMatch(text);
    while (it.hasNext())
        result << it.next().captured();
    result.sort();
    return result;
}

} // namespace

class TstTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void formTexts_data();
    void formTexts();
    void intercomPanelTexts_data();
    void intercomPanelTexts();
    void everyEntryTranslated();

private:
    void install();
    // Loaded once in initTestCase and reused for every row; installed and removed per row.
    std::unique_ptr<QTranslator> m_translator;
    // Set only after installTranslator succeeded, so cleanup removes only what was added.
    bool m_installed = false;
};

void TstTranslation::initTestCase()
{
    setVideoEnabled(false);
    const QString qm = qEnvironmentVariable("KDC_BIN_DIR") + QStringLiteral("/vkaip-camera-config_en.qm");
    m_translator = std::make_unique<QTranslator>();
    // A failed load here fails initTestCase, and QtTest then runs none of the tests.
    QVERIFY2(m_translator->load(qm), qPrintable(QStringLiteral("cannot load ") + qm));
    // Rules out a file that loads but holds no translations.
    QVERIFY(!m_translator->isEmpty());
}

void TstTranslation::install()
{
    // Call only after the Polish texts were read: widgets built from now on get English.
    QVERIFY(QCoreApplication::installTranslator(m_translator.get()));
    m_installed = true;
}

void TstTranslation::cleanup()
{
    // Removing it returns the application to Polish for the next row, whose first half expects
    // untranslated texts.
    if (m_installed)
        QCoreApplication::removeTranslator(m_translator.get());
    m_installed = false;
}

void TstTranslation::formTexts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("polish");
    QTest::addColumn<QString>("english");

    QTest::newRow("refresh button") << u("pushButton_refresh") << QByteArray("text") << u("Odśwież") << u("Refresh");
    QTest::newRow("refresh tooltip") << u("pushButton_refresh") << QByteArray("toolTip") << u("Odśwież listę urządzeń")
                                     << u("Refresh the device list");
    QTest::newRow("cameras action") << u("actionKamery") << QByteArray("text") << u("Kamery") << u("Cameras");
    QTest::newRow("connect action") << u("action_connect") << QByteArray("text") << u("Połącz") << u("Connect");
    QTest::newRow("user label") << u("label_userName") << QByteArray("text") << u("Użytkownik") << u("User");
    QTest::newRow("intercom address label")
        << u("vkaConfigWidget/label_IPAddress") << QByteArray("text") << u("Adres IP") << u("IP address");
    // Both panels have a button of this name, so the path prefix chooses which one is checked.
    QTest::newRow("intercom save button") << u("vkaConfigWidget/pushButton_sendConfig") << QByteArray("text")
                                          << u("Zapisz konfigurację") << u("Save configuration");
    QTest::newRow("camera save button") << u("cameraPanel/pushButton_sendConfig") << QByteArray("text")
                                        << u("Zapisz konfigurację") << u("Save configuration");
    QTest::newRow("camera OSD button") << u("cameraPanel/pushButton_osdOff") << QByteArray("text") << u("Wyłącz OSD")
                                       << u("OSD off");
}

void TstTranslation::formTexts()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, property);
    QFETCH(QString, polish);
    QFETCH(QString, english);

    // Texts as they read: a mnemonic mark is no part of them.
    {
        // This form is built and destroyed before install(), so it holds the Polish texts; the one
        // after install() gets English at construction.
        MainForm form;
        QCOMPARE(FormCheck::withoutMnemonic(form.property(path, property.constData())), polish);
    }
    install();
    MainForm form;
    QCOMPARE(FormCheck::withoutMnemonic(form.property(path, property.constData())), english);
}

void TstTranslation::intercomPanelTexts_data()
{
    QTest::addColumn<int>("pbxState");
    QTest::addColumn<int>("writeUnlock");
    QTest::addColumn<QStringList>("polish");
    QTest::addColumn<QStringList>("english");

    // The PBX messages come from the device table in Polish and are translated by the panel.
    QTest::newRow("logged in, unlocked") << 1 << 1
                                         << QStringList{u(">ZALOGOWANY<"), u("Połączono z centralą."),
                                                        u("Zapis konfiguracji ODBLOKOWANY.")}
                                         << QStringList{u(">LOGGED IN<"), u("Connected to the PBX."),
                                                        u("Configuration writing UNLOCKED.")};
    // Only fragments are checked, since each label holds more text around them; row two expects
    // the locked wording with its jumper hint.
    QTest::newRow("waiting, locked") << 3 << 0
                                     << QStringList{u(">NIEZALOGOWANY<"), u("Oczekiwanie na autoryzację w centrali."),
                                                    u("ZABLOKOWANY"), u("zworki SETUP")}
                                     << QStringList{u(">NOT LOGGED IN<"), u("Waiting for authorization by the PBX."),
                                                    u("LOCKED"), u("SETUP jumper")};
    // A state outside the known ones gives the unknown-error text with the number, which must
    // still appear after translation.
    QTest::newRow("unknown state") << 200 << 1 << QStringList{u("Nieznany błąd(200)")}
                                   << QStringList{u("Unknown error(200)")};
}

void TstTranslation::intercomPanelTexts()
{
    QFETCH(int, pbxState);
    QFETCH(int, writeUnlock);
    QFETCH(QStringList, polish);
    QFETCH(QStringList, english);

    // Builds a fresh panel on each call, so the call after install() renders its labels through
    // the translator; the record describes an intercom with the row's PBX state and write flag and
    // a documentation-range address.
    auto panelText = [&] {
        Ukdcp::DeviceRecord record;
        record.info.mac = QByteArray::fromHex("001122334455");
        record.info.type = Ukdcp::TypeVkaIp;
        record.info.model = Ukdcp::ModelVkaIpR1;
        record.info.pbxState = quint8(pbxState);
        record.info.writeUnlock = quint8(writeUnlock);
        record.info.ip = Ukdcp::ipv4TextToBytes(u("192.0.2.10"));
        VkaConfigWidget panel;
        panel.setDeviceData(record);
        QString text;
        for (const char *name : {"label_PBXconnection", "label_sendConfig"}) {
            auto *label = panel.findChild<QLabel *>(QString::fromLatin1(name));
            // A missing label adds nothing, so its texts then fail the contains checks rather than
            // crashing.
            text += label ? label->text() : QString();
        }
        return text;
    };

    const QString before = panelText();
    for (const QString &part : polish)
        QVERIFY2(before.contains(part), qPrintable(before));
    install();
    const QString after = panelText();
    for (const QString &part : english)
        QVERIFY2(after.contains(part), qPrintable(after));
    // No Polish fragment may remain in the English text, which catches a label translated only in
    // part.
    for (const QString &part : polish)
        QVERIFY2(!after.contains(part), qPrintable(after));
}

// Every entry is finished and keeps the markup, placeholders and line breaks of its source.
void TstTranslation::everyEntryTranslated()
{
    // Reads the translation source rather than the compiled file, since only the source keeps each
    // text beside its translation and the type attribute.
    QFile file(qEnvironmentVariable("KDC_SOURCE_DIR") + QStringLiteral("/resources/vkaip-camera-config_en.ts"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QDomDocument ts;
    QVERIFY(ts.setContent(&file));
    const QDomNodeList messages = ts.elementsByTagName(QStringLiteral("message"));
    // A lower bound guards against a file that parses but has lost most entries, where the loop
    // would pass with little to check.
    QVERIFY(messages.size() > 100);
    for (int i = 0; i < messages.size(); ++i) {
        const QDomElement message = messages.at(i).toElement();
        const QString source = message.firstChildElement(QStringLiteral("source")).text();
        const QDomElement translation = message.firstChildElement(QStringLiteral("translation"));
        const QString text = translation.text();
        // Failure messages name the entry by the first 60 characters of its source text.
        const QByteArray where = source.left(60).toUtf8();
        const QByteArray state = translation.attribute(QStringLiteral("type")).toUtf8() + ": " + where;
        // Linguist marks unfinished or obsolete entries with a type attribute; any such attribute
        // fails, with its value in the message.
        QVERIFY2(!translation.hasAttribute(QStringLiteral("type")), state.constData());
        QVERIFY2(!text.isEmpty(), where.constData());
        QVERIFY2(tags(text) == tags(source), where.constData());
        QVERIFY2(placeholders(text) == placeholders(source), where.constData());
        // Equal line-break counts keep multi-line texts laid out as in the source.
        QVERIFY2(text.count(QLatin1Char('\n')) == source.count(QLatin1Char('\n')), where.constData());
        // Equal ampersand counts keep a mnemonic mark in every translation whose source has one.
        QVERIFY2(text.count(QLatin1Char('&')) == source.count(QLatin1Char('&')), where.constData());
    }
}

// QTEST_MAIN creates a QApplication here, which the widgets built by these tests need.
QTEST_MAIN(TstTranslation)
#include "tst_translation.moc"
