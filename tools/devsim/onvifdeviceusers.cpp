// The users of a simulated camera's device service: its accounts, the same the camera
// control protocol and the stream use. A new account and a new password go through the
// camera's add and password change requests.

#include "camerablockstore.h"
#include "cameracontrolsimulator.h"
#include "onvifservices.h"
#include "simcamera.h"

#include "camera/camerablocks.h"
#include "camera/cameraprotocol.h"

#include <cstring>

using namespace CameraSdk;
using Soap::el;

namespace OnvifDeviceUsers {
namespace {

// Lists, adds, changes and deletes the simulated camera's accounts, whose raw records come from
// the camera and are read through asRecord. New accounts and password changes go to the camera as
// add and password-change blocks through writeCameraBlock. Deletion rewrites the camera's record
// list directly and logs the write. Only the admin group counts as Administrator, and every other
// account reads back as User. The handlers are reached by name through operations().
const QString Tds = Soap::DeviceNs;
const QString Tt = Soap::SchemaNs;

// An account created at Operator level is stored in the user group, so it reads back as User.
QString userLevel(const CameraAccountRecord &record)
{
    return record.group() == "admin" ? QStringLiteral("Administrator") : QStringLiteral("User");
}

// Relies on each byte array being at least one record long; the record is read in place, not
// copied.
const CameraAccountRecord *asRecord(const QByteArray &bytes)
{
    return reinterpret_cast<const CameraAccountRecord *>(bytes.constData());
}

// Counts records in the admin group; deleteUsers uses it to check the list that would remain.
int administrators(const QList<QByteArray> &records)
{
    int n = 0;
    for (const QByteArray &r : records)
        n += asRecord(r)->group() == "admin" ? 1 : 0;
    return n;
}

OnvifReply getUsers(const OnvifCall &call)
{
    QString body = QStringLiteral("<tds:GetUsersResponse>");
    for (const QByteArray &r : call.camera->accountRecords())
        body += QStringLiteral("<tds:User>") +
                el(QStringLiteral("tt:Username"), QString::fromUtf8(asRecord(r)->name())) +
                el(QStringLiteral("tt:UserLevel"), userLevel(*asRecord(r))) + QStringLiteral("</tds:User>");
    return OnvifReply::ok(body + QStringLiteral("</tds:GetUsersResponse>"));
}

// hasPassword tells an absent Password element apart from an empty one, and setUser relies on it
// to decide whether to change anything.
struct UserArgs
{
    QString name, password, level;
    bool hasPassword = false;
};

// Returns nothing when the name is empty or the level is not one of the three known levels.
// Password length is left to each caller.
std::optional<UserArgs> readUser(const Soap::Element *user)
{
    UserArgs u;
    u.name = user->childText(Tt, QStringLiteral("Username"));
    u.level = user->childText(Tt, QStringLiteral("UserLevel"));
    const Soap::Element *password = user->child(Tt, QStringLiteral("Password"));
    u.hasPassword = password != nullptr;
    u.password = password ? password->text : QString();
    static const QStringList levels{QStringLiteral("Administrator"), QStringLiteral("Operator"),
                                    QStringLiteral("User")};
    if (u.name.isEmpty() || !levels.contains(u.level))
        return std::nullopt;
    return u;
}

OnvifReply createUsers(const OnvifCall &call)
{
    // Administrators get all four rights; Operator and User levels get the two user rights.
    static const QList<QByteArray> adminRights{QByteArrayLiteral("ShutDown"), QByteArrayLiteral("NetConfig"),
                                               QByteArrayLiteral("Account"), QByteArrayLiteral("Monitor_01")};
    static const QList<QByteArray> userRights{QByteArrayLiteral("NetConfig"), QByteArrayLiteral("Monitor_01")};
    QList<UserArgs> users;
    for (const Soap::Element *e : call.operation->childrenNamed(Tds, QStringLiteral("User"))) {
        const std::optional<UserArgs> u = readUser(e);
        // Names and passwords must be shorter than the field size in UTF-8 bytes, not characters,
        // and a name already on the camera is refused.
        if (!u || u->name.toUtf8().size() >= CameraBlock::NameFieldSize ||
            u->password.toUtf8().size() >= CameraBlock::NameFieldSize)
            return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("Invalid user"));
        if (call.camera->accountNames().contains(u->name))
            return OnvifReply::senderFault(QStringLiteral("ter:OperationProhibited"),
                                           QStringLiteral("Username exists"));
        users << *u;
    }
    // Every entry is checked before the first add, so one bad or existing name means none of them
    // is added.
    if (users.isEmpty())
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("No user"));
    for (const UserArgs &u : qAsConst(users)) {
        CameraAccountRecord r;
        // Zeroing first leaves the unset fields, and the unused tail of each text field, at zero.
        std::memset(r.bytes, 0, sizeof(r.bytes));
        const bool admin = u.level == QLatin1String("Administrator");
        r.setRights(admin ? adminRights : userRights);
        r.setGroup(admin ? QByteArrayLiteral("admin") : QByteArrayLiteral("user"));
        r.setName(u.name.toUtf8());
        r.setPassword(u.password.toUtf8()); // in clear, as an add carries it; the camera stores its digest
        // Adds are sent one at a time, and the first refusal ends the request.
        if (const std::optional<OnvifReply> refused = writeCameraBlock(
                call, CmdAddAccount, 0, QByteArray(reinterpret_cast<const char *>(r.bytes), CameraAccountRecord::Size)))
            return *refused;
    }
    return OnvifReply::ok(QStringLiteral("<tds:CreateUsersResponse/>"));
}

OnvifReply setUser(const OnvifCall &call)
{
    const QVector<const Soap::Element *> elements = call.operation->childrenNamed(Tds, QStringLiteral("User"));
    if (elements.isEmpty())
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("No user"));
    // Unlike createUsers, entries are checked and written in turn, so a fault on a later entry
    // comes after earlier changes were already sent.
    for (const Soap::Element *e : elements) {
        const std::optional<UserArgs> u = readUser(e);
        if (!u || u->password.toUtf8().size() >= CameraBlock::NameFieldSize)
            return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("Invalid user"));
        if (!call.camera->accountNames().contains(u->name))
            return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"),
                                           QStringLiteral("Username not recognized"));
        if (!u->hasPassword)
            continue; // the level stays the account's group: the camera has no other levels
        // The change block carries the name, the account's current digest as the old password, and
        // the digest of the new password.
        QByteArray change(CameraPasswordChange::Size, '\0');
        auto *bytes = reinterpret_cast<unsigned char *>(change.data());
        CameraBlock::setTextField(bytes + CameraPasswordChange::NameOffset, CameraBlock::NameFieldSize,
                                  u->name.toUtf8());
        CameraBlock::setTextField(bytes + CameraPasswordChange::OldPasswordOffset, CameraBlock::NameFieldSize,
                                  call.camera->accountDigest(u->name));
        CameraBlock::setTextField(bytes + CameraPasswordChange::NewPasswordOffset, CameraBlock::NameFieldSize,
                                  CameraBlock::passwordDigest(u->password.toUtf8()));
        // The clear password is remembered on the camera before the change block is written.
        call.camera->rememberPassword(u->name, u->password);
        if (const std::optional<OnvifReply> refused = writeCameraBlock(call, CmdChangePassword, 0, change))
            return *refused;
    }
    return OnvifReply::ok(QStringLiteral("<tds:SetUserResponse/>"));
}

OnvifReply deleteUsers(const OnvifCall &call)
{
    // Names are removed from a copy, so nothing changes on the camera until every name is found
    // and the administrator check passes.
    QList<QByteArray> records = call.camera->accountRecords();
    QStringList names;
    for (const Soap::Element *e : call.operation->childrenNamed(Tds, QStringLiteral("Username")))
        names << e->text;
    if (names.isEmpty())
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("No user"));
    for (const QString &name : qAsConst(names)) {
        int index = -1;
        // Finds the first record with that name. A name listed twice faults on its second turn as
        // not recognized.
        for (int i = 0; i < records.size() && index < 0; ++i)
            index = asRecord(records.at(i))->name() == name.toUtf8() ? i : -1;
        if (index < 0)
            return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"),
                                           QStringLiteral("Username not recognized"));
        records.removeAt(index);
    }
    // A camera never lets itself be left without an administrator.
    if (administrators(records) == 0)
        return OnvifReply::senderFault(QStringLiteral("ter:OperationProhibited"), QStringLiteral("Fixed user"));
    // The whole list is replaced at once and then logged as an account write made through onvif.
    call.camera->setAccountRecords(records);
    call.control->logWrite(call.camera, CmdAccounts, -1, 1, QStringLiteral("onvif"),
                           {QStringLiteral("op=DeleteUsers")});
    return OnvifReply::ok(QStringLiteral("<tds:DeleteUsersResponse/>"));
}

} // namespace

const QHash<QString, OnvifHandler> &operations()
{
    static const QHash<QString, OnvifHandler> handlers{
        {QStringLiteral("GetUsers"), getUsers},
        {QStringLiteral("CreateUsers"), createUsers},
        {QStringLiteral("SetUser"), setUser},
        {QStringLiteral("DeleteUsers"), deleteUsers},
    };
    return handlers;
}

} // namespace OnvifDeviceUsers
