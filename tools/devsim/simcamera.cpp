/*
 * Holds one simulated camera's addresses, its restart cycle and its accounts. Accounts are kept as
 * raw fixed-size records built through CameraAccountRecord and read back by viewing their bytes in
 * place. Beside them, a map from account name to clear password counts only while the password's
 * digest equals the record's stored form. Address changes wait in the pending fields and take
 * effect only when a restart's timer fires. That step moves the address in the AddressManager and
 * emits cameBack, after restart has already emitted wentOffline, and both steps are logged as
 * SimLog events.
 */
#include "simcamera.h"
#include "addressmanager.h"
#include "simlog.h"

#include "base/cameracredentials.h"
#include "camera/camerablocks.h"
#include "intercom/ukdcpframes.h"

#include <QJsonArray>
#include <QTimer>

#include <cstring>

namespace {

// Starts from zeroed bytes so that unset fields stay zero. Admins get four rights and group
// "admin", users only NetConfig and Monitor_01 and group "user". The result is a copy of the
// record's Size bytes.
QByteArray accountRecord(const QByteArray &name, const QByteArray &digest, bool admin)
{
    static const QList<QByteArray> adminRights{QByteArrayLiteral("ShutDown"), QByteArrayLiteral("NetConfig"),
                                               QByteArrayLiteral("Account"), QByteArrayLiteral("Monitor_01")};
    static const QList<QByteArray> userRights{QByteArrayLiteral("NetConfig"), QByteArrayLiteral("Monitor_01")};
    CameraAccountRecord r;
    std::memset(r.bytes, 0, sizeof(r.bytes));
    r.setRights(admin ? adminRights : userRights);
    r.setGroup(admin ? QByteArrayLiteral("admin") : QByteArrayLiteral("user"));
    r.setName(name);
    r.setPassword(digest);
    return QByteArray(reinterpret_cast<const char *>(r.bytes), CameraAccountRecord::Size);
}

// If the "accounts" key exists, only that array is used, so an empty array leaves the camera with
// no accounts. Clear passwords are kept only for entries given by "password". Without the key, the
// camera gets admin with the empty password and the tool's account.
QList<QByteArray> initialAccounts(const QJsonObject &json, QHash<QString, QString> *plain)
{
    QList<QByteArray> records;
    if (json.contains(QStringLiteral("accounts"))) {
        const QJsonArray list = json.value(QStringLiteral("accounts")).toArray();
        for (const QJsonValue &v : list) {
            const QJsonObject a = v.toObject();
            const QByteArray name = a.value(QStringLiteral("name")).toString().toUtf8();
            if (!a.contains(QStringLiteral("digest")))
                plain->insert(QString::fromUtf8(name), a.value(QStringLiteral("password")).toString());
            const QByteArray digest =
                a.contains(QStringLiteral("digest"))
                    ? a.value(QStringLiteral("digest")).toString().toUtf8()
                    : CameraBlock::passwordDigest(a.value(QStringLiteral("password")).toString().toUtf8());
            // An entry without "group" is an admin only when it is named admin, so "jan" without a
            // group becomes a user with two rights.
            const QString group = a.value(QStringLiteral("group"))
                                      .toString(name == "admin" ? QStringLiteral("admin") : QStringLiteral("user"));
            // Nameless entries are dropped, and records stop growing at 60, so any later entries
            // are skipped.
            if (!name.isEmpty() && records.size() < 60)
                records << accountRecord(name, digest, group == QLatin1String("admin"));
        }
        return records;
    }
    const CameraCredentials &tool = CameraCredentials::current();
    plain->insert(QStringLiteral("admin"), QString());
    plain->insert(tool.account, tool.defaultPassword);
    records << accountRecord(QByteArrayLiteral("admin"), CameraBlock::passwordDigest(QByteArray()), true);
    records << accountRecord(tool.account.toUtf8(), CameraBlock::passwordDigest(tool.defaultPassword.toUtf8()), true);
    return records;
}

// Views the bytes in place without copying them. The QByteArray must stay alive while the pointer
// is used, and it must hold a whole record.
const CameraAccountRecord *asRecord(const QByteArray &bytes)
{
    return reinterpret_cast<const CameraAccountRecord *>(bytes.constData());
}

} // namespace

SimCamera::SimCamera(const DeviceSpec &spec, QObject *parent)
    : QObject(parent)
    , m_spec(spec)
    , m_ip(spec.ip)
    , m_mask(spec.mask)
    , m_gateway(spec.gateway)
    , m_pendingIp(spec.ip)
    , m_pendingMask(spec.mask)
    , m_pendingGateway(spec.gateway)
    , m_dhcp(spec.dhcp)
{
    m_accounts = initialAccounts(spec.json, &m_plain);
}

void SimCamera::setAccountRecords(const QList<QByteArray> &records)
{
    // A record keeps the clear password whose stored form it holds, found under its own
    // name or under a name that is gone (a rename).
    QStringList names;
    for (const QByteArray &r : records)
        names << QString::fromUtf8(asRecord(r)->name());
    QHash<QString, QString> plain;
    for (int i = 0; i < records.size(); ++i) {
        const QByteArray stored = asRecord(records.at(i))->password();
        const auto matches = [&stored](const QString &password) {
            return CameraBlock::passwordDigest(password.toUtf8()) == stored;
        };
        // First choice is the clear password already known under the same name, and it is kept
        // only if its digest equals the new record's stored form.
        if (m_plain.contains(names.at(i)) && matches(m_plain.value(names.at(i)))) {
            plain.insert(names.at(i), m_plain.value(names.at(i)));
            continue;
        }
        // Otherwise a clear password whose name is absent from the new records and whose digest
        // matches is carried over, so a renamed account keeps it. The first match in hash order
        // wins, and with no match the account has no clear password.
        for (auto it = m_plain.cbegin(); it != m_plain.cend(); ++it) {
            if (!names.contains(it.key()) && matches(it.value())) {
                plain.insert(names.at(i), it.value());
                break;
            }
        }
    }
    // Replacing the whole map drops clear passwords of removed accounts and of accounts whose
    // stored form no longer matches.
    m_plain = plain;
    m_accounts = records;
    emit accountsChanged();
}

std::optional<QString> SimCamera::plainPassword(const QString &user) const
{
    // Only while the stored form is the clear password's (a refused change leaves the old).
    const auto it = m_plain.constFind(user);
    // The digest is recomputed on every call, so a record that was replaced without
    // rememberPassword yields nothing here.
    if (it == m_plain.cend() || accountDigest(user) != CameraBlock::passwordDigest(it.value().toUtf8()))
        return std::nullopt;
    return it.value();
}

QStringList SimCamera::accountNames() const
{
    QStringList names;
    for (const QByteArray &r : m_accounts)
        names << QString::fromUtf8(asRecord(r)->name());
    return names;
}

QByteArray SimCamera::accountDigest(const QString &user) const
{
    const QByteArray name = user.toUtf8();
    // Linear scan by exact UTF-8 name; the first record with that name wins.
    for (const QByteArray &r : m_accounts) {
        if (asRecord(r)->name() == name)
            return asRecord(r)->password();
    }
    return QByteArray();
}

bool SimCamera::checkCredentials(const QString &user, const QString &passwordOrDigest) const
{
    const QByteArray name = user.toUtf8();
    for (const QByteArray &r : m_accounts) {
        if (asRecord(r)->name() != name)
            continue;
        const QByteArray stored = asRecord(r)->password();
        const QByteArray given = passwordOrDigest.toUtf8();
        // Accepts the stored form sent as it is, or the clear password hashed here. Only the first
        // record with the name is checked.
        return given == stored || CameraBlock::passwordDigest(given) == stored;
    }
    return false;
}

void SimCamera::setPendingAddress(const QHostAddress &ip, const QHostAddress &mask, const QHostAddress &gateway)
{
    m_pendingIp = ip;
    m_pendingMask = mask;
    m_pendingGateway = gateway;
}

void SimCamera::restart(int restartMs, AddressManager *addresses)
{
    // While offline the call returns at once, so a second restart neither logs nor starts another
    // timer.
    if (!m_online)
        return;
    m_online = false;
    SimLog::event(QStringLiteral("camera-restart"), {QStringLiteral("mac=") + Ukdcp::macBytesToText(m_spec.mac),
                                                     QStringLiteral("ip=") + m_ip.toString()});
    emit wentOffline();
    // Because the timer's context is this camera, it does not fire once the camera is destroyed.
    // The addresses argument may be null, in which case only the camera's own fields change.
    QTimer::singleShot(restartMs, this, [this, addresses] {
        // The address manager is told only when the IP really changes, and it gets the old address
        // before m_ip is overwritten.
        if (addresses && m_pendingIp != m_ip)
            addresses->move(m_ip, m_pendingIp);
        m_ip = m_pendingIp;
        m_mask = m_pendingMask;
        m_gateway = m_pendingGateway;
        m_online = true;
        SimLog::event(QStringLiteral("camera-back"), {QStringLiteral("mac=") + Ukdcp::macBytesToText(m_spec.mac),
                                                      QStringLiteral("ip=") + m_ip.toString()});
        emit cameBack();
    });
}
