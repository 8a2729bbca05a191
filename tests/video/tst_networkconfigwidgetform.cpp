// The camera network panel's form: every object in its place with its properties and texts.

#include "base/runmode.h"
#include "camera/networkconfigwidget.h"
#include "support/formcheck.h"
#include "video/videosurface.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

constexpr int kMax = QWIDGETSIZE_MAX;

// Index of what the item holds (widget, layout or spacer) in its layout, or -1.
int indexIn(QLayout *layout, QObject *what)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == what || item->layout() == what)
            return i;
    }
    return -1;
}

QList<int> stretches(QBoxLayout *l)
{
    QList<int> s;
    for (int i = 0; i < l->count(); ++i)
        s << l->stretch(i);
    return s;
}

QString itemKinds(QLayout *l)
{
    QString kinds;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem *item = l->itemAt(i);
        kinds += item->widget() ? QLatin1Char('w') : item->layout() ? QLatin1Char('l') : QLatin1Char('s');
    }
    return kinds;
}

} // namespace

class TestNetworkConfigWidgetForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void topWidget();
    void tree_data();
    void tree();
    void layouts_data();
    void layouts();
    void addressRows_data();
    void addressRows();
    void widgetProperties();
    void texts_data();
    void texts();

private:
    template <typename T> T *get(const char *name)
    {
        T *w = m_panel->findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning("missing %s", name);
        return w;
    }
    NetworkConfigWidget *m_panel = nullptr;
};

void TestNetworkConfigWidgetForm::initTestCase()
{
    // The form as built: in full-options mode the panel hides, resizes and takes out
    // nothing, and without video it starts no player.
    setRunMode(2);
    setVideoEnabled(false);
}

void TestNetworkConfigWidgetForm::init()
{
    m_panel = new NetworkConfigWidget;
}

void TestNetworkConfigWidgetForm::cleanup()
{
    delete m_panel;
    m_panel = nullptr;
}

void TestNetworkConfigWidgetForm::topWidget()
{
    QCOMPARE(m_panel->windowTitle(), QStringLiteral("NetConfig"));
    QCOMPARE(m_panel->size(), QSize(700, 450));
    QCOMPARE(m_panel->minimumSize(), QSize(700, 450));
    QCOMPARE(m_panel->layout()->objectName(), QStringLiteral("verticalLayout_4"));
}

void TestNetworkConfigWidgetForm::tree_data()
{
    // Object, the layout holding it, its index there.
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("parentLayout");
    QTest::addColumn<int>("index");
    auto row = [](const char *o, const char *p, int i) {
        QTest::newRow(o) << QString::fromLatin1(o) << QString::fromLatin1(p) << i;
    };
    row("frame_3", "verticalLayout_4", 0);
    row("frame_2", "verticalLayout_3", 0);
    row("line", "verticalLayout_3", 1);
    row("frame", "verticalLayout_3", 2);
    row("verticalLayout", "horizontalLayout_30", 0);
    row("widget", "horizontalLayout_30", 1);
    row("horizontalLayout_23", "verticalLayout", 0);
    row("horizontalLayout_8", "horizontalLayout_23", 0);
    row("checkBox_enableDHCP", "horizontalLayout_8", 1);
    row("horizontalLayout_15", "verticalLayout", 1);
    row("horizontalLayout_24", "verticalLayout", 2);
    row("horizontalLayout_27", "verticalLayout", 3);
    row("horizontalLayout_28", "verticalLayout", 4);
    row("horizontalLayout_29", "verticalLayout", 5);
    row("horizontalLayout_17", "verticalLayout", 6);
    row("pushButton_sendConfig", "horizontalLayout_17", 0);
    row("horizontalLayout_16", "verticalLayout_7", 0);
    row("pushButton_changePassword", "horizontalLayout_16", 1);
    row("pushButton_osdOff", "horizontalLayout_16", 2);
    row("pushButton_changeUserName", "horizontalLayout_16", 3);
    row("pushButton_defaultConfig", "horizontalLayout_16", 4);
    row("widget_video", "verticalLayout_7", 2);
    row("horizontalLayout_26", "verticalLayout_2", 0);
    row("horizontalLayout_18", "verticalLayout_2", 1);
    row("verticalLayout_5", "horizontalLayout_26", 0);
    row("verticalLayout_6", "horizontalLayout_26", 1);
    row("horizontalLayout_14", "verticalLayout_5", 0);
    row("horizontalLayout_7", "verticalLayout_5", 1);
    row("label_SN", "horizontalLayout_14", 0);
    row("label_MAC", "horizontalLayout_7", 0);
    row("horizontalLayout_25", "verticalLayout_6", 0);
    row("horizontalLayout", "verticalLayout_6", 1);
    row("lineEdit_SN", "horizontalLayout_25", 0);
    row("pushButton_SN", "horizontalLayout_25", 2);
    row("lineEdit_MAC_wholeAddress", "horizontalLayout", 0);
    row("pushButton_MAC", "horizontalLayout", 2);
    row("label", "horizontalLayout_18", 0);
    row("lineEdit_accessLink", "horizontalLayout_18", 1);
    row("pushButton_linkToCamera", "horizontalLayout_18", 2);
}

void TestNetworkConfigWidgetForm::tree()
{
    QFETCH(QString, object);
    QFETCH(QString, parentLayout);
    QFETCH(int, index);
    QObject *o = m_panel->findChild<QObject *>(object);
    QVERIFY2(o, qPrintable(object));
    QLayout *parent = m_panel->findChild<QLayout *>(parentLayout);
    QVERIFY2(parent, qPrintable(parentLayout));
    QCOMPARE(indexIn(parent, o), index);
}

void TestNetworkConfigWidgetForm::layouts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("spacing");        // -2: not stated
    QTest::addColumn<QList<int>>("margins"); // empty: not stated; -1 entries: the style's default
    QTest::addColumn<QList<int>>("stretch"); // empty: not stated
    QTest::addColumn<QString>("items");      // w widget, l layout, s spacer; empty: not checked
    using L = QList<int>;
    QTest::newRow("verticalLayout_4") << "verticalLayout_4" << true << 0 << L{0, 0, 0, 0} << L{} << "w";
    QTest::newRow("verticalLayout_3") << "verticalLayout_3" << true << 0 << L{2, 2, 2, 2} << L{1000, 1, 1} << "www";
    QTest::newRow("horizontalLayout_30") << "horizontalLayout_30" << false << 2 << L{0, 0, 0, 2} << L{1, 100} << "lw";
    QTest::newRow("verticalLayout") << "verticalLayout" << true << 4 << L{} << L{1, 1, 1, 1, 1, 1, 0, 2} << "llllllls";
    QTest::newRow("horizontalLayout_8") << "horizontalLayout_8" << false << -2 << L{} << L{} << "sws";
    QTest::newRow("horizontalLayout_17") << "horizontalLayout_17" << false << -2 << L{100, 4, 0, -1} << L{} << "ws";
    QTest::newRow("verticalLayout_7") << "verticalLayout_7" << true << 6 << L{2, 2, 2, 2} << L{0, 1, 100000, 1}
                                      << "lsws";
    QTest::newRow("horizontalLayout_16") << "horizontalLayout_16" << false << 2 << L{} << L{} << "swwww";
    QTest::newRow("verticalLayout_2") << "verticalLayout_2" << true << 4 << L{2, 2, 2, 2} << L{} << "ll";
    QTest::newRow("horizontalLayout_26") << "horizontalLayout_26" << false << 6 << L{2, -1, 2, -1} << L{1, 10000}
                                         << "ll";
    QTest::newRow("verticalLayout_5") << "verticalLayout_5" << true << 2 << L{} << L{} << "ll";
    QTest::newRow("horizontalLayout_14") << "horizontalLayout_14" << false << -2 << L{} << L{} << "ws";
    QTest::newRow("horizontalLayout_7") << "horizontalLayout_7" << false << 0 << L{} << L{1, 10000} << "ws";
    QTest::newRow("verticalLayout_6") << "verticalLayout_6" << true << 2 << L{} << L{} << "ll";
    QTest::newRow("horizontalLayout_25") << "horizontalLayout_25" << false << -2 << L{} << L{} << "wsw";
    QTest::newRow("horizontalLayout") << "horizontalLayout" << false << -2 << L{} << L{} << "wsw";
    QTest::newRow("horizontalLayout_18") << "horizontalLayout_18" << false << 2 << L{2, 4, 2, -1} << L{80, 100, 1}
                                         << "www";
}

void TestNetworkConfigWidgetForm::layouts()
{
    QFETCH(QString, name);
    QFETCH(bool, vertical);
    QFETCH(int, spacing);
    QFETCH(QList<int>, margins);
    QFETCH(QList<int>, stretch);
    QFETCH(QString, items);
    auto *l = m_panel->findChild<QBoxLayout *>(name);
    QVERIFY2(l, qPrintable(name));
    QCOMPARE(l->direction(), vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (spacing != -2)
        QCOMPARE(l->spacing(), spacing);
    if (!margins.isEmpty()) {
        int left, top, right, bottom;
        l->getContentsMargins(&left, &top, &right, &bottom);
        const QList<int> actual{left, top, right, bottom};
        for (int i = 0; i < 4; ++i)
            if (margins.at(i) >= 0)
                QCOMPARE(actual.at(i), margins.at(i));
    }
    if (!stretch.isEmpty())
        QCOMPARE(stretches(l), stretch);
    QCOMPARE(itemKinds(l), items);
}

void TestNetworkConfigWidgetForm::addressRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("labelLayout");
    QTest::addColumn<QString>("fieldLayout");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");
    QTest::newRow("IP") << "horizontalLayout_15"
                        << "horizontalLayout_9"
                        << "horizontalLayout_2"
                        << "label_IPAddress"
                        << "lineEdit_IPAddress";
    QTest::newRow("mask") << "horizontalLayout_24"
                          << "horizontalLayout_10"
                          << "horizontalLayout_3"
                          << "label_mask"
                          << "lineEdit_mask";
    QTest::newRow("gate") << "horizontalLayout_27"
                          << "horizontalLayout_11"
                          << "horizontalLayout_4"
                          << "label_gate"
                          << "lineEdit_gate";
    QTest::newRow("DNS") << "horizontalLayout_28"
                         << "horizontalLayout_12"
                         << "horizontalLayout_5"
                         << "label_DNS_main"
                         << "lineEdit_DNS_main";
    QTest::newRow("DNS 2") << "horizontalLayout_29"
                           << "horizontalLayout_13"
                           << "horizontalLayout_6"
                           << "label_DNS_2"
                           << "lineEdit_DNS_2";
}

void TestNetworkConfigWidgetForm::addressRows()
{
    QFETCH(QString, row);
    QFETCH(QString, labelLayout);
    QFETCH(QString, fieldLayout);
    QFETCH(QString, label);
    QFETCH(QString, field);
    auto *rowL = m_panel->findChild<QBoxLayout *>(row);
    auto *labelL = m_panel->findChild<QBoxLayout *>(labelLayout);
    auto *fieldL = m_panel->findChild<QBoxLayout *>(fieldLayout);
    auto *lab = m_panel->findChild<QLabel *>(label);
    auto *edit = m_panel->findChild<QLineEdit *>(field);
    QVERIFY(rowL && labelL && fieldL && lab && edit);
    QCOMPARE(indexIn(rowL, labelL), 0);
    QCOMPARE(indexIn(rowL, fieldL), 1);
    QCOMPARE(indexIn(labelL, lab), 0);
    QCOMPARE(itemKinds(fieldL), QStringLiteral("ws"));
    QCOMPARE(indexIn(fieldL, edit), 0);
    QCOMPARE(fieldL->stretch(0), field == QLatin1String("lineEdit_IPAddress") ? 100 : 0);

    FormCheck::checkAddressRow(lab, edit);
    QCOMPARE(lab->buddy(), edit);
    QCOMPARE(lab->layoutDirection(), label == QLatin1String("label_mask") ? Qt::RightToLeft : Qt::LeftToRight);
}

void TestNetworkConfigWidgetForm::widgetProperties()
{
    auto *frame3 = get<QFrame>("frame_3");
    auto *frame2 = get<QFrame>("frame_2");
    auto *frame = get<QFrame>("frame");
    auto *line = get<QFrame>("line");
    QVERIFY(frame3 && frame2 && frame && line);
    QCOMPARE(frame3->frameShape(), QFrame::StyledPanel);
    QCOMPARE(frame3->frameShadow(), QFrame::Plain);
    QCOMPARE(frame2->frameShape(), QFrame::StyledPanel);
    QCOMPARE(frame2->frameShadow(), QFrame::Raised);
    QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
    QCOMPARE(frame->frameShadow(), QFrame::Raised);
    QCOMPARE(frame->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(frame->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(line->frameShape(), QFrame::HLine);
    QCOMPARE(line->frameShadow(), QFrame::Sunken);
    QCOMPARE(line->lineWidth(), 0);
    QCOMPARE(line->midLineWidth(), 1);

    auto *right = get<QWidget>("widget");
    QVERIFY(right);
    QCOMPARE(right->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(right->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(right->minimumWidth(), 140);

    // The video area is the player's surface.
    auto *video = get<VideoSurface>("widget_video");
    QVERIFY(video);
    QCOMPARE(video->minimumSize(), QSize(30, 30));
    QVERIFY(video->testAttribute(Qt::WA_NativeWindow));

    auto *dhcpRow = get<QBoxLayout>("horizontalLayout_23");
    QVERIFY(dhcpRow);
    int l, t, r, b;
    dhcpRow->getContentsMargins(&l, &t, &r, &b);
    QCOMPARE(t, 20);
    auto *dhcpSpacer = get<QBoxLayout>("horizontalLayout_8")->itemAt(0)->spacerItem();
    QVERIFY(dhcpSpacer);
    QCOMPARE(dhcpSpacer->sizeHint(), QSize(126, 20));
    QCOMPARE(dhcpSpacer->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(get<QCheckBox>("checkBox_enableDHCP")->toolTipDuration(), 2000);

    auto *send = get<QPushButton>("pushButton_sendConfig");
    FormCheck::checkFixedWidth(send, 136);
    QCOMPARE(send->minimumHeight(), 30);
    QVERIFY(send->autoDefault());
    QVERIFY(send->isDefault());
    QCOMPARE(send->toolTipDuration(), 2000);

    QCOMPARE(get<QPushButton>("pushButton_changePassword")->maximumWidth(), 70);
    QCOMPARE(get<QPushButton>("pushButton_osdOff")->maximumWidth(), 70);
    QCOMPARE(get<QPushButton>("pushButton_osdOff")->toolTipDuration(), 2000);
    QCOMPARE(get<QPushButton>("pushButton_changeUserName")->maximumWidth(), 170);
    auto *defaults = get<QPushButton>("pushButton_defaultConfig");
    QCOMPARE(defaults->minimumWidth(), 90);
    QCOMPARE(defaults->maximumWidth(), 100);
    QCOMPARE(defaults->toolTipDuration(), 2000);
    QCOMPARE(get<QBoxLayout>("horizontalLayout_16")->itemAt(0)->spacerItem()->sizeHint(), QSize(10, 20));

    auto *labelSN = get<QLabel>("label_SN");
    QCOMPARE(labelSN->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask),
             Qt::AlignRight | Qt::AlignVCenter);
    auto *labelMAC = get<QLabel>("label_MAC");
    FormCheck::checkFixedWidth(labelMAC, 68);
    QCOMPARE(labelMAC->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask),
             Qt::AlignLeft | Qt::AlignVCenter);
    for (const char *name : {"lineEdit_SN", "lineEdit_MAC_wholeAddress"}) {
        auto *e = get<QLineEdit>(name);
        QCOMPARE(e->minimumWidth(), 110);
        QVERIFY(!e->hasFrame());
        QVERIFY(e->isReadOnly());
        QVERIFY(!e->acceptDrops());
    }
    for (const char *name : {"pushButton_SN", "pushButton_MAC", "pushButton_linkToCamera"}) {
        auto *p = get<QPushButton>(name);
        QCOMPARE(p->maximumWidth(), 46);
        QCOMPARE(p->toolTipDuration(), 2000);
    }
    QCOMPARE(get<QPushButton>("pushButton_MAC")->minimumHeight(), 21);

    auto *linkLabel = get<QLabel>("label");
    QCOMPARE(linkLabel->minimumWidth(), 26);
    QCOMPARE(linkLabel->maximumWidth(), 73);
    QCOMPARE(linkLabel->minimumHeight(), 21);
    QCOMPARE(linkLabel->maximumHeight(), 21);
    auto *accessLink = get<QLineEdit>("lineEdit_accessLink");
    QCOMPARE(accessLink->cursor().shape(), Qt::IBeamCursor);
    QVERIFY(!accessLink->hasFrame());
    QVERIFY(accessLink->isReadOnly());
    QVERIFY(!accessLink->acceptDrops());
}

void TestNetworkConfigWidgetForm::texts_data()
{
    using FormCheck::addElement;
    FormCheck::addElementColumns();
    const QString dhcpTip = QStringLiteral("Zmień czy adres ma być nadawany automatycznie");
    addElement("checkBox_enableDHCP", "QCheckBox", QStringLiteral("włącz DHCP"), dhcpTip, dhcpTip);
    addElement("label_IPAddress", "QLabel", QStringLiteral("Adres IP"));
    addElement("label_mask", "QLabel", QStringLiteral("Maska podsieci"));
    addElement("label_gate", "QLabel", QStringLiteral("Brama"));
    addElement("label_DNS_main", "QLabel", QStringLiteral("Główny serwer  DNS"));
    addElement("label_DNS_2", "QLabel", QStringLiteral("Pomocniczy serwer DNS"));
    const QString saveTip = QStringLiteral("Zapisz konfigurację do kamery");
    addElement("pushButton_sendConfig", "QPushButton", QStringLiteral("Zapisz konfigurację"), saveTip, saveTip);
    addElement("pushButton_changePassword", "QPushButton", QStringLiteral("Zmień hasło"));
    const QString osdTip = QStringLiteral("Wyłącz wyświetlanie dodatkowych elementów na ekranie");
    addElement("pushButton_osdOff", "QPushButton", QStringLiteral("Wyłącz OSD"), osdTip, osdTip);
    addElement("pushButton_changeUserName", "QPushButton", QStringLiteral("Zmień nazwę użytkownika"));
    const QString defaultTip = QStringLiteral("Przywróć ustawienia domyślne");
    addElement("pushButton_defaultConfig", "QPushButton", QStringLiteral("Zapisz domyślne"), defaultTip, defaultTip);
    addElement("label_SN", "QLabel", QStringLiteral("<html><head/><body><p>DeviceID:</p></body></html>"));
    addElement("label_MAC", "QLabel", QStringLiteral("<html><head/><body><p>Adres MAC:</p></body></html>"));
    addElement("pushButton_SN", "QPushButton", QStringLiteral("Kopiuj"), QStringLiteral("Skopiuj DeviceID"),
               QStringLiteral("Skopiuj DeviceID"));
    addElement("pushButton_MAC", "QPushButton", QStringLiteral("Kopiuj"), QStringLiteral("Skopiuj adres MAC"),
               QStringLiteral("Skopiuj adres MAC"));
    addElement(
        "label", "QLabel",
        QStringLiteral("<html><head/><body><p><span style=\" font-weight:600;\">Link:</span></p></body></html>"));
    addElement("pushButton_linkToCamera", "QPushButton", QStringLiteral("Kopiuj"), QStringLiteral("Skopiuj łącze URL "),
               QStringLiteral("Skopiuj łącze URL"));
}

void TestNetworkConfigWidgetForm::texts()
{
    FormCheck::checkElement(m_panel);
}

QTEST_MAIN(TestNetworkConfigWidgetForm)
#include "tst_networkconfigwidgetform.moc"
