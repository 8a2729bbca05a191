/*
 * Tests AccountsManager against FakeCameraSdk, which ScopedCameraSdkBackend installs for each
 * test. The fake records every read, write and control call with its command, channel, size,
 * timeout and login id. Helpers build account lists in the camera's byte layout using the
 * CameraAccountRecord and CameraAccounts offsets, so a test can queue replies and then inspect the
 * exact bytes the manager sends. The tests cover reading the list and picking the current account,
 * adding, renaming, password changes, display settings and restart handling.
 */
#include "base/timings.h"
#include "camera/accountsmanager.h"
#include "camera/camerasdk.h"
#include "support/fakecamerasdk.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <climits>
#include <cstring>
#include <memory>

namespace {

// One account in test form. password is copied into the record unchanged, and group and rights
// take these defaults when a row leaves them out.
struct Account
{
    QByteArray name;
    QByteArray password; // stored form
    QByteArray group = "user";
    QList<QByteArray> rights = {"NetConfig", "Monitor_01"};
};

// Zeroes the whole record first, so the unused tail of each text field is zero. It then sets the
// fields and returns exactly CameraAccountRecord::Size bytes.
QByteArray record(const Account &a)
{
    CameraAccountRecord r;
    std::memset(r.bytes, 0, sizeof(r.bytes));
    r.setRights(a.rights);
    r.setGroup(a.group);
    r.setName(a.name);
    r.setPassword(a.password);
    return QByteArray(reinterpret_cast<const char *>(r.bytes), CameraAccountRecord::Size);
}

// An account list as the camera sends it; the bytes before the count are the camera's.
QByteArray accountsBlock(const QList<Account> &accounts, qint32 count = INT_MIN)
{
    // Marks every 997th byte before the count with a nonzero value, so the camera's leading bytes
    // are not all zero.
    QByteArray block(CameraAccounts::BlockSize, '\0');
    for (int i = 0; i < CameraAccounts::CountOffset; i += 997)
        block[i] = char(i & 0x7F);
    // The default INT_MIN stands for accounts.size(). Any other value, including 0 or a negative,
    // is written as given, so a count can disagree with the records.
    CameraBlock::setInt32At(reinterpret_cast<unsigned char *>(block.data()), CameraAccounts::CountOffset,
                            count == INT_MIN ? accounts.size() : count);
    // Accounts past MaxRecords are dropped, so the block keeps its fixed size however long the
    // list is.
    for (int i = 0; i < accounts.size() && i < CameraAccounts::MaxRecords; ++i)
        block.replace(CameraAccounts::recordOffset(i), CameraAccountRecord::Size, record(accounts.at(i)));
    return block;
}

// Views the bytes in place as a record. The array must stay alive and hold at least a record's
// size from offset.
const CameraAccountRecord *asRecord(const QByteArray &bytes, int offset = 0)
{
    return reinterpret_cast<const CameraAccountRecord *>(bytes.constData() + offset);
}

// "admin" in group admin sits at index 0 and "jan" in group user at index 1. Tests read
// users().at(0) and at(1) by that order.
const QList<Account> &twoAccounts()
{
    static const QList<Account> list{{"admin", "tlJwpbo6", "admin"}, {"jan", "LkM7s2Ht", "user"}};
    return list;
}

// Neighbouring bytes differ by 13 modulo 256, so byte 0 is 1 and byte 1 is 14. Any byte the
// manager changes or clears stands out.
QByteArray pattern(int size)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char((i * 13 + 1) & 0xFF);
    return out;
}

} // namespace

class TestAccountsManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noLoginMakesNoCall();
    void readsTheListOnce();
    void failedReadReturnsFalse();
    void matchingRecord_data();
    void matchingRecord();
    void hasAccountComparesBytes();
    void shortReadLeavesNoEarlierAccounts();

    void addBuildsTheRecord();
    void addAppendsOnlyOnSuccess();
    void addToFullListRefreshesFromCamera();
    void tooLongTextIsRefusedBeforeSending_data();
    void tooLongTextIsRefusedBeforeSending();

    void otherCameraLeavesNoCurrentAccount_data();
    void otherCameraLeavesNoCurrentAccount();
    void renameSendsCurrentRecordUnderNewName();
    void renameFailureChangesNothing();
    void passwordChangeNamesStoredPassword();
    void passwordChangeFailureKeepsPassword();

    void displayRead_data();
    void displayRead();
    void displayWriteKeepsOtherBytes();
    void channelTitleWritesOnlyTextAndTerminator();
    void displayWriteResults_data();
    void displayWriteResults();

private:
    // Queues one successful read of the given accounts, loads it, then clears the call log, so
    // later checks see only the calls the test itself caused.
    void loadList(const QList<Account> &accounts, const QString &user, long loginId = 5);

    std::unique_ptr<FakeCameraSdk> m_sdk;
    std::unique_ptr<ScopedCameraSdkBackend> m_installed;
    std::unique_ptr<AccountsManager> m_manager;
};

void TestAccountsManager::initTestCase()
{
    // timings() is shared by the whole run, so shortening the reboot delay once keeps
    // displayWriteResults to a wait of about 200 ms.
    timings().accountsRebootDelayMs = 200;
}

void TestAccountsManager::init()
{
    // Order matters: the fake must exist before the backend points at it, and the manager is
    // created last.
    m_sdk = std::make_unique<FakeCameraSdk>();
    m_installed = std::make_unique<ScopedCameraSdkBackend>(m_sdk.get());
    m_manager = std::make_unique<AccountsManager>();
}

void TestAccountsManager::cleanup()
{
    // Torn down in reverse, so the manager never outlives the backend it calls through.
    m_manager.reset();
    m_installed.reset();
    m_sdk.reset();
}

void TestAccountsManager::loadList(const QList<Account> &accounts, const QString &user, long loginId)
{
    m_sdk->queueReadReply(CameraSdk::CmdAccounts, {1, accountsBlock(accounts)});
    QVERIFY(m_manager->getAllUsersInfo(loginId, user));
    m_sdk->clearCalls();
}

void TestAccountsManager::noLoginMakesNoCall()
{
    // Login id 0 counts as no login: the manager returns false without any SDK call and keeps
    // loginId at 0.
    QVERIFY(!m_manager->getAllUsersInfo(0, QStringLiteral("admin")));
    QVERIFY(m_sdk->calls().isEmpty());
    QCOMPARE(m_manager->loginId(), 0L);
}

void TestAccountsManager::readsTheListOnce()
{
    m_sdk->setReadReply(CameraSdk::CmdAccounts, {1, accountsBlock(twoAccounts())});
    QVERIFY(m_manager->getAllUsersInfo(42, QStringLiteral("jan")));
    const auto calls = m_sdk->calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].op, FakeCameraSdk::Op::Read);
    QCOMPARE(calls[0].loginId, 42L);
    QCOMPARE(calls[0].command, 1);
    QCOMPARE(calls[0].channel, -1);
    // 721972 is the whole accounts block, the same size blockSize reports for CmdAccounts.
    QCOMPARE(calls[0].size, 721972UL);
    QCOMPARE(calls[0].timeoutMs, 1000);
    // The handle is kept for the writes.
    m_manager->addUserToCamera(QStringLiteral("ola"), QStringLiteral("x"));
    QCOMPARE(m_sdk->calls().last().loginId, 42L);
}

void TestAccountsManager::failedReadReturnsFalse()
{
    m_sdk->setReadReply(CameraSdk::CmdAccounts, {0, QByteArray()});
    QVERIFY(!m_manager->getAllUsersInfo(3, QStringLiteral("admin")));
    // A failed read leaves no current account.
    QCOMPARE(m_manager->currentName(), QByteArray());
}

void TestAccountsManager::matchingRecord_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("password");
    // Before each row the manager holds "admin" from twoAccounts(); a read without a match
    // leaves no current account rather than the earlier one.
    QTest::newRow("second record") << accountsBlock(twoAccounts()) << QStringLiteral("jan") << QByteArray("jan")
                                   << QByteArray("LkM7s2Ht");
    QTest::newRow("no match forgets current")
        << accountsBlock(twoAccounts()) << QStringLiteral("ewa") << QByteArray() << QByteArray();
    QTest::newRow("case matters") << accountsBlock(twoAccounts()) << QStringLiteral("JAN") << QByteArray()
                                  << QByteArray();
    QTest::newRow("count 0 forgets current")
        << accountsBlock(twoAccounts(), 0) << QStringLiteral("jan") << QByteArray() << QByteArray();
    // A negative count is read as no records, so no match is found.
    QTest::newRow("negative count") << accountsBlock(twoAccounts(), -3) << QStringLiteral("jan") << QByteArray()
                                    << QByteArray();
    // Records are scanned to the end, and the last matching one becomes current.
    QTest::newRow("later match wins") << accountsBlock({{"jan", "11111111"}, {"x", "2"}, {"jan", "33333333"}})
                                      << QStringLiteral("jan") << QByteArray("jan") << QByteArray("33333333");
    // A count past what the block holds is limited to the records that fit, and jan is still
    // found.
    QTest::newRow("count beyond the block")
        << accountsBlock(twoAccounts(), 100000) << QStringLiteral("jan") << QByteArray("jan") << QByteArray("LkM7s2Ht");
    // Names are compared as UTF-8 bytes, so a non-ASCII name matches its encoded form.
    QTest::newRow("utf-8 name") << accountsBlock({{"józef", "aaaaaaaa"}}) << QStringLiteral("józef")
                                << QByteArray("józef") << QByteArray("aaaaaaaa");
}

void TestAccountsManager::matchingRecord()
{
    QFETCH(QByteArray, block);
    QFETCH(QString, user);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, password);
    loadList(twoAccounts(), QStringLiteral("admin"));
    m_sdk->queueReadReply(CameraSdk::CmdAccounts, {1, block});
    QVERIFY(m_manager->getAllUsersInfo(5, user)); // true with or without a match
    QCOMPARE(m_manager->currentName(), name);
    QCOMPARE(m_manager->currentUser().name.toUtf8(), name);
    QCOMPARE(m_manager->currentPassword(), password);
}

void TestAccountsManager::hasAccountComparesBytes()
{
    // Declares the debug lines the load should print: one per record, plus one for the match on
    // record 1.
    QTest::ignoreMessage(QtDebugMsg, "AccountsManager::getAllUsersInfo : nr 0 userName: admin");
    QTest::ignoreMessage(QtDebugMsg, "AccountsManager::getAllUsersInfo : nr 1 userName: jan");
    QTest::ignoreMessage(QtDebugMsg, "AccountsManager::getAllUsersInfo : match : nr 1 userName: jan");
    loadList(twoAccounts(), QStringLiteral("jan"));
    // hasAccount compares whole byte strings. Other case, a prefix, a trailing space and an empty
    // name are all rejected.
    QVERIFY(m_manager->hasAccount(QStringLiteral("admin")));
    QVERIFY(m_manager->hasAccount(QStringLiteral("jan")));
    QVERIFY(!m_manager->hasAccount(QStringLiteral("Admin")));
    QVERIFY(!m_manager->hasAccount(QStringLiteral("adm")));
    QVERIFY(!m_manager->hasAccount(QStringLiteral("jan ")));
    QVERIFY(!m_manager->hasAccount(QString()));
}

void TestAccountsManager::shortReadLeavesNoEarlierAccounts()
{
    loadList({{"admin", "tlJwpbo6", "admin"}, {"kvarel", "LkM7s2Ht", "user"}}, QStringLiteral("admin"));
    QVERIFY(m_manager->hasAccount(QStringLiteral("kvarel")));
    // The next camera answers with a block cut short before its count and records.
    m_sdk->queueReadReply(CameraSdk::CmdAccounts, {1, QByteArray(1000, '\x01')});
    m_manager->getAllUsersInfo(6, QStringLiteral("admin"));
    // The earlier list is dropped even though this read reported result 1.
    QVERIFY(!m_manager->hasAccount(QStringLiteral("kvarel")));
}

void TestAccountsManager::addBuildsTheRecord()
{
    loadList(twoAccounts(), QStringLiteral("jan"));
    // addUserToCamera returns the result of the SDK write, 1 on success.
    QCOMPARE(m_manager->addUserToCamera(QStringLiteral("kvarel"), QStringLiteral("%Tz8!m")), 1);
    const auto writes = m_sdk->calls(FakeCameraSdk::Op::Write);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes[0].command, 2);
    QCOMPARE(writes[0].channel, 0);
    // 6536 bytes is one account record. Its password field runs from 6500 to 6531, and the 4 bytes
    // after it are sent as zeros.
    QCOMPARE(writes[0].size, 6536UL);
    QCOMPARE(writes[0].timeoutMs, 1000);
    const CameraAccountRecord *r = asRecord(writes[0].data);
    QCOMPARE(r->rights(), (QList<QByteArray>{"NetConfig", "Monitor_01"}));
    QCOMPARE(r->group(), QByteArray("admin")); // from the first account of the list
    QCOMPARE(r->memo(), QByteArray("Uzytkownik kamery"));
    QCOMPARE(r->name(), QByteArray("kvarel"));
    QCOMPARE(r->password(), QByteArray("%Tz8!m")); // as typed: the camera digests it
    QCOMPARE(writes[0].data.mid(6532), QByteArray(4, '\0'));
}

void TestAccountsManager::addAppendsOnlyOnSuccess()
{
    loadList(twoAccounts(), QStringLiteral("jan"));
    // Only the first add gets the queued error. The repeat gets the fake's default result, which
    // the check below shows is 1.
    m_sdk->queueWriteResult(CameraSdk::CmdAddAccount, CameraSdk::ErrorAccountExists);
    QCOMPARE(m_manager->addUserToCamera(QStringLiteral("ola"), QStringLiteral("a")),
             int(CameraSdk::ErrorAccountExists));
    QVERIFY(!m_manager->hasAccount(QStringLiteral("ola")));
    QCOMPARE(m_manager->accountCount(), 2);
    QCOMPARE(m_manager->addUserToCamera(QStringLiteral("ola"), QStringLiteral("a")), 1);
    QVERIFY(m_manager->hasAccount(QStringLiteral("ola")));
    QCOMPARE(m_manager->accountCount(), 3);
    QCOMPARE(m_manager->users().at(2).name, QStringLiteral("ola"));
    // A successful add appends to the local copy without reading the list again.
    QCOMPARE(m_sdk->calls(FakeCameraSdk::Op::Read).size(), 0);
}

void TestAccountsManager::addToFullListRefreshesFromCamera()
{
    QList<Account> full;
    // Fills the list to exactly MaxRecords, so the copy has no room for another record.
    for (int i = 0; i < CameraAccounts::MaxRecords; ++i)
        full << Account{QByteArray("user") + QByteArray::number(i), "aaaaaaaa"};
    loadList(full, QStringLiteral("user7"), 9);
    QList<Account> afterAdd = full;
    afterAdd.removeLast();
    afterAdd << Account{"nowy", "bbbbbbbb"};
    // The camera's list after the add: the last account is replaced by "nowy", so the count stays
    // at MaxRecords.
    m_sdk->queueReadReply(CameraSdk::CmdAccounts, {1, accountsBlock(afterAdd)});
    QCOMPARE(m_manager->addUserToCamera(QStringLiteral("nowy"), QStringLiteral("x")), 1);
    // No room in the copy: the list is read again instead of written past its end.
    const auto reads = m_sdk->calls(FakeCameraSdk::Op::Read);
    QCOMPARE(reads.size(), 1);
    QCOMPARE(reads[0].command, 1);
    QCOMPARE(reads[0].loginId, 9L);
    QCOMPARE(m_manager->accountCount(), CameraAccounts::MaxRecords);
    QVERIFY(m_manager->hasAccount(QStringLiteral("nowy")));
    // The current account survives the re-read because user7 is still in the new list.
    QCOMPARE(m_manager->currentName(), QByteArray("user7"));
}

void TestAccountsManager::tooLongTextIsRefusedBeforeSending_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("sent");
    const QString polish15 = QString(15, QChar(0x0105)); // 30 bytes of UTF-8
    // Text fields are 32 bytes including the terminator, so 31 bytes is the longest text. The
    // limit counts UTF-8 bytes: 15 Polish letters plus 'a' is 31 bytes and is sent, while 16
    // Polish letters is 32 bytes and is refused.
    QTest::newRow("add: name of 31 bytes") << "add" << QString(31, QLatin1Char('n')) << "p" << true;
    QTest::newRow("add: name of 32 bytes") << "add" << QString(32, QLatin1Char('n')) << "p" << false;
    QTest::newRow("add: password of 32 bytes") << "add"
                                               << "n" << QString(32, QLatin1Char('p')) << false;
    QTest::newRow("add: 15 Polish letters and one") << "add" << polish15 + QLatin1Char('a') << "p" << true;
    QTest::newRow("add: 16 Polish letters") << "add" << polish15 + QChar(0x0105) << "p" << false;
    QTest::newRow("rename: 31 bytes") << "rename" << QString(31, QLatin1Char('n')) << "" << true;
    QTest::newRow("rename: 16 Polish letters") << "rename" << polish15 + QChar(0x0105) << "" << false;
}

void TestAccountsManager::tooLongTextIsRefusedBeforeSending()
{
    QFETCH(QString, operation);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, sent);
    loadList(twoAccounts(), QStringLiteral("jan"));
    const int result = operation == QLatin1String("add") ? m_manager->addUserToCamera(name, password)
                                                         : m_manager->saveUserToCamera(name);
    QCOMPARE(m_sdk->calls(FakeCameraSdk::Op::Write).size(), sent ? 1 : 0);
    if (!sent) {
        // A refused text yields ErrorInvalidArgument before any write, and neither the list nor
        // the current account changes.
        QCOMPARE(result, int(CameraSdk::ErrorInvalidArgument));
        QCOMPARE(m_manager->accountCount(), 2);
        QCOMPARE(m_manager->currentName(), QByteArray("jan"));
        return;
    }
    QCOMPARE(result, 1);
    const QByteArray data = m_sdk->calls(FakeCameraSdk::Op::Write).at(0).data;
    // The rename block starts with the new name at offset 0. The add block carries the name inside
    // the record at NameOffset.
    const int nameOffset = operation == QLatin1String("add") ? CameraAccountRecord::NameOffset : 0;
    QCOMPARE(CameraBlock::textField(reinterpret_cast<const unsigned char *>(data.constData()) + nameOffset, 32),
             name.toUtf8());
}

void TestAccountsManager::otherCameraLeavesNoCurrentAccount_data()
{
    QTest::addColumn<long>("loginId");
    QTest::addColumn<long>("readResult");
    QTest::addColumn<QByteArray>("block");
    // Three ways the second camera can yield no current account: the user is missing, the read
    // fails, or the login id is 0.
    QTest::newRow("camera B without the account")
        << 6L << 1L << accountsBlock({{"admin", "Zq81mNa0", "admin"}, {"ewa", "aaaaaaaa"}});
    QTest::newRow("camera B's read fails") << 6L << 0L << QByteArray();
    QTest::newRow("no login on camera B") << 0L << 1L << accountsBlock(twoAccounts());
}

void TestAccountsManager::otherCameraLeavesNoCurrentAccount()
{
    QFETCH(long, loginId);
    QFETCH(long, readResult);
    QFETCH(QByteArray, block);
    loadList(twoAccounts(), QStringLiteral("jan")); // camera A
    QCOMPARE(m_manager->currentName(), QByteArray("jan"));
    m_sdk->queueReadReply(CameraSdk::CmdAccounts, {readResult, block});
    m_manager->getAllUsersInfo(loginId, QStringLiteral("jan")); // camera B
    QCOMPARE(m_manager->currentName(), QByteArray());
    QCOMPARE(m_manager->currentPassword(), QByteArray());

    // Camera A's name and stored password must never reach camera B.
    char digest[100];
    std::memset(digest, 0, sizeof(digest));
    AccountsManager::makePasswordDigest("nowe", digest);
    QTest::ignoreMessage(QtWarningMsg, "AccountsManager::saveNewPasswordToCamera : ERROR : brak biezacego konta");
    // With no current account, both calls return ErrorNotLoggedIn and nothing is written.
    QCOMPARE(m_manager->saveNewPasswordToCamera(digest), int(CameraSdk::ErrorNotLoggedIn));
    QTest::ignoreMessage(QtWarningMsg, "AccountsManager::saveUserToCamera : ERROR : brak biezacego konta");
    QCOMPARE(m_manager->saveUserToCamera(QStringLiteral("janek")), int(CameraSdk::ErrorNotLoggedIn));
    QVERIFY(m_sdk->calls(FakeCameraSdk::Op::Write).isEmpty());
    QVERIFY(!m_manager->hasAccount(QStringLiteral("janek")));
}

void TestAccountsManager::renameSendsCurrentRecordUnderNewName()
{
    loadList(twoAccounts(), QStringLiteral("jan"));
    QCOMPARE(m_manager->saveUserToCamera(QStringLiteral("janek")), 1);
    const auto writes = m_sdk->calls(FakeCameraSdk::Op::Write);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes[0].command, 3);
    QCOMPARE(writes[0].channel, 0);
    // 6568 is a 32-byte new-name field followed by the 6536-byte record, which is why the record
    // is read at offset 32.
    QCOMPARE(writes[0].size, 6568UL);
    QCOMPARE(writes[0].timeoutMs, 1000);
    const QByteArray &data = writes[0].data;
    QCOMPARE(QByteArray(data.constData()), QByteArray("janek"));
    QCOMPARE(data.mid(5, 27), QByteArray(27, '\0'));
    const CameraAccountRecord *r = asRecord(data, 32);
    QCOMPARE(r->name(), QByteArray("janek"));
    // The record sent is the current account's own, with only the name changed; its stored
    // password, group and rights are kept.
    QCOMPARE(r->password(), QByteArray("LkM7s2Ht"));
    QCOMPARE(r->group(), QByteArray("user"));
    QCOMPARE(r->rights(), (QList<QByteArray>{"NetConfig", "Monitor_01"}));
    // The copies show the new name.
    QCOMPARE(m_manager->currentName(), QByteArray("janek"));
    QVERIFY(m_manager->hasAccount(QStringLiteral("janek")));
    QVERIFY(!m_manager->hasAccount(QStringLiteral("jan")));
    QVERIFY(m_manager->hasAccount(QStringLiteral("admin")));
}

void TestAccountsManager::renameFailureChangesNothing()
{
    loadList(twoAccounts(), QStringLiteral("jan"));
    // A result of 0 counts as failure, and the local copies keep the old name.
    m_sdk->queueWriteResult(CameraSdk::CmdRenameAccount, 0);
    QCOMPARE(m_manager->saveUserToCamera(QStringLiteral("janek")), 0);
    QCOMPARE(m_manager->currentName(), QByteArray("jan"));
    QVERIFY(m_manager->hasAccount(QStringLiteral("jan")));
    QVERIFY(!m_manager->hasAccount(QStringLiteral("janek")));
}

void TestAccountsManager::passwordChangeNamesStoredPassword()
{
    loadList(twoAccounts(), QStringLiteral("jan"));
    char digest[100];
    std::memset(digest, 0, sizeof(digest));
    AccountsManager::makePasswordDigest("nowe", digest);
    m_sdk->queueWriteResult(CameraSdk::CmdChangePassword, 2); // any result >= 1 is a success
    QCOMPARE(m_manager->saveNewPasswordToCamera(digest), 2);
    const auto writes = m_sdk->calls(FakeCameraSdk::Op::Write);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes[0].command, 8);
    QCOMPARE(writes[0].channel, 0);
    // 96 bytes is three 32-byte fields: the account name, the old stored password and the new
    // digest.
    QCOMPARE(writes[0].size, 96UL);
    QCOMPARE(writes[0].timeoutMs, 1000);
    const QByteArray &data = writes[0].data;
    QCOMPARE(data.mid(0, 32), QByteArray("jan").leftJustified(32, '\0'));
    QCOMPARE(data.mid(32, 32), QByteArray("LkM7s2Ht").leftJustified(32, '\0'));
    QCOMPARE(data.mid(64, 32), QByteArray(digest).leftJustified(32, '\0'));
    // Only the current account's copy takes the new digest; admin's stored password stays as it
    // was.
    QCOMPARE(m_manager->users().at(1).storedPassword, QByteArray(digest));
    QCOMPARE(m_manager->currentPassword(), QByteArray(digest));
    QCOMPARE(m_manager->users().at(0).storedPassword, QByteArray("tlJwpbo6"));
    // A second change names the new stored password as the old one.
    m_sdk->clearCalls();
    // changePassword takes plain text and digests it with CameraBlock::passwordDigest, as the
    // third field below shows. The previous digest is sent as the old password.
    QCOMPARE(m_manager->changePassword(QStringLiteral("trzecie")), 1);
    const QByteArray second = m_sdk->calls(FakeCameraSdk::Op::Write).at(0).data;
    QCOMPARE(second.mid(0, 32), QByteArray("jan").leftJustified(32, '\0'));
    QCOMPARE(second.mid(32, 32), QByteArray(digest).leftJustified(32, '\0'));
    QCOMPARE(second.mid(64, 32), CameraBlock::passwordDigest("trzecie").leftJustified(32, '\0'));
    QCOMPARE(m_manager->currentPassword(), CameraBlock::passwordDigest("trzecie"));
}

void TestAccountsManager::passwordChangeFailureKeepsPassword()
{
    loadList(twoAccounts(), QStringLiteral("jan"));
    char digest[100] = "abcdefgh";
    // A failed change keeps the stored password in both the list and the current account.
    m_sdk->queueWriteResult(CameraSdk::CmdChangePassword, CameraSdk::ErrorOldPassword);
    QCOMPARE(m_manager->saveNewPasswordToCamera(digest), int(CameraSdk::ErrorOldPassword));
    QCOMPARE(m_manager->users().at(1).storedPassword, QByteArray("LkM7s2Ht"));
    QCOMPARE(m_manager->currentPassword(), QByteArray("LkM7s2Ht"));
}

void TestAccountsManager::displayRead_data()
{
    QTest::addColumn<long>("shortResult");
    QTest::addColumn<qint64>("shortLength");
    QTest::addColumn<long>("longResult");
    QTest::addColumn<qint64>("longLength");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("reads");
    // The short block is read first and must return result 1 with exactly 16 bytes, or the long
    // block is never read. The long block then needs result 1 and exactly 23040 bytes.
    QTest::newRow("both read") << 1L << qint64(16) << 1L << qint64(23040) << true << 2;
    QTest::newRow("short block result 2") << 2L << qint64(16) << 1L << qint64(23040) << false << 1;
    QTest::newRow("short block short") << 1L << qint64(15) << 1L << qint64(23040) << false << 1;
    QTest::newRow("short block failed") << 0L << qint64(16) << 1L << qint64(23040) << false << 1;
    QTest::newRow("long block short") << 1L << qint64(16) << 1L << qint64(23039) << false << 2;
    QTest::newRow("long block longer") << 1L << qint64(16) << 1L << qint64(23041) << false << 2;
    QTest::newRow("long block failed") << 1L << qint64(16) << 0L << qint64(23040) << false << 2;
}

void TestAccountsManager::displayRead()
{
    QFETCH(long, shortResult);
    QFETCH(qint64, shortLength);
    QFETCH(long, longResult);
    QFETCH(qint64, longLength);
    QFETCH(bool, ok);
    QFETCH(int, reads);
    QByteArray b(23040, '\0');
    // Byte 277 of the long block is the time flag, so this read gives showTime true. The title
    // flag, at byte 249, stays 0.
    b[277] = 1;
    m_sdk->setReadReply(CameraSdk::CmdDisplayShort, {shortResult, QByteArray(16, 'a'), shortLength});
    m_sdk->setReadReply(CameraSdk::CmdDisplay, {longResult, b, longLength});
    // The warning is expected whenever the short read does not give result 1 with 16 bytes. It
    // carries that read's result.
    if (!(shortResult == 1 && shortLength == 16))
        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(QStringLiteral("GuiChangeDialog::getDevConfig : ERROR : nie pobrano danych : return = %1")
                           .arg(shortResult)));
    QCOMPARE(m_manager->getGuiInfo(77), ok);
    const auto calls = m_sdk->calls();
    QCOMPARE(calls.size(), reads);
    // Command 82 is the 16-byte short block and command 30 is the 23040-byte display block. Both
    // use a 10 s timeout.
    QCOMPARE(calls[0].command, 82);
    QCOMPARE(calls[0].channel, -1);
    QCOMPARE(calls[0].size, 16UL);
    QCOMPARE(calls[0].timeoutMs, 10000);
    QCOMPARE(calls[0].loginId, 77L);
    if (reads == 2) {
        QCOMPARE(calls[1].command, 30);
        QCOMPARE(calls[1].channel, -1);
        QCOMPARE(calls[1].size, 23040UL);
        QCOMPARE(calls[1].timeoutMs, 10000);
        QCOMPARE(calls[1].loginId, 77L);
    }
    if (ok) {
        QVERIFY(m_manager->showTime());
        QVERIFY(!m_manager->showTitle());
    }
}

void TestAccountsManager::displayWriteKeepsOtherBytes()
{
    const QByteArray a = pattern(16);
    const QByteArray b = pattern(23040);
    m_sdk->setReadReply(CameraSdk::CmdDisplayShort, {1, a});
    m_sdk->setReadReply(CameraSdk::CmdDisplay, {1, b});
    m_manager->setLoginId(8);
    QVERIFY(m_manager->getGuiInfo(8));
    // Clearing the time flag and setting the title flag should change only bytes 277 and 249.
    m_manager->setShowTime(false);
    m_manager->setShowTitle(true);
    m_sdk->clearCalls();
    QCOMPARE(m_manager->setGuiSettings(), 1);
    const auto writes = m_sdk->calls(FakeCameraSdk::Op::Write);
    QCOMPARE(writes.size(), 2);
    QCOMPARE(writes[0].command, 82);
    QCOMPARE(writes[0].channel, -1);
    QCOMPARE(writes[0].size, 16UL);
    QCOMPARE(writes[0].timeoutMs, 10000);
    QCOMPARE(writes[0].loginId, 8L);
    // The short block is written back exactly as it was read.
    QCOMPARE(writes[0].data, a);
    QCOMPARE(writes[1].command, 30);
    QCOMPARE(writes[1].channel, -1);
    QCOMPARE(writes[1].size, 23040UL);
    QCOMPARE(writes[1].timeoutMs, 10000);
    QByteArray expected = b;
    expected[277] = 0;
    expected[249] = 1;
    // Every other byte of the read block is sent back unchanged.
    QCOMPARE(writes[1].data, expected);
}

void TestAccountsManager::channelTitleWritesOnlyTextAndTerminator()
{
    const QByteArray b = pattern(23040);
    m_sdk->setReadReply(CameraSdk::CmdDisplay, {1, b});
    m_manager->setLoginId(8);
    QVERIFY(m_manager->getGuiInfo(8));
    QVERIFY(m_manager->setChannelTitle("Kvarel VKA.IP"));
    // A 64-byte title leaves no room for its terminator, so it is refused and the earlier title
    // stays.
    QVERIFY(!m_manager->setChannelTitle(QByteArray(64, 'x'))); // no room for the terminator
    m_sdk->clearCalls();
    m_manager->setGuiSettings();
    const auto writes = m_sdk->calls(FakeCameraSdk::Op::Write);
    QVERIFY(writes.size() >= 2);
    QByteArray expected = b;
    // The title field starts at byte 280. The 13 characters and their terminator replace 14 bytes,
    // and the rest of the field keeps the read bytes.
    expected.replace(280, 14, QByteArray("Kvarel VKA.IP", 14));
    // Comparing in hex makes a failure show the differing bytes readably.
    QCOMPARE(writes[1].data.toHex(), expected.toHex());
}

void TestAccountsManager::displayWriteResults_data()
{
    QTest::addColumn<long>("firstResult");
    QTest::addColumn<bool>("restartAccepted");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("restartAsked");
    QTest::addColumn<bool>("reboots");
    // Only RestartNeeded on the short block asks the camera to restart. If the camera accepts, the
    // result is 1 and a delayed reboot signal follows; if it refuses, the result is 0 with no
    // reboot.
    QTest::newRow("written") << 1L << true << 1 << false << false;
    QTest::newRow("failed") << 0L << true << 0 << false << false;
    QTest::newRow("error") << -10005L << true << -10005 << false << false;
    QTest::newRow("restart needed, accepted") << long(CameraSdk::RestartNeeded) << true << 1 << true << true;
    QTest::newRow("restart needed, refused") << long(CameraSdk::RestartNeeded) << false << 0 << true << false;
}

void TestAccountsManager::displayWriteResults()
{
    QFETCH(long, firstResult);
    QFETCH(bool, restartAccepted);
    QFETCH(int, expected);
    QFETCH(bool, restartAsked);
    QFETCH(bool, reboots);
    m_manager->setLoginId(4);
    m_sdk->setWriteResult(CameraSdk::CmdDisplayShort, firstResult);
    m_sdk->setWriteResult(CameraSdk::CmdDisplay, 1);
    m_sdk->setControlResult(restartAccepted);
    // Any nonzero first result, negative errors included, is logged as success at debug level;
    // only 0 is logged as a warning.
    if (firstResult != 0)
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(QStringLiteral("AccountsManager::setGuiSettings : H264_DVR_SetDevConfig : success = %1")
                           .arg(firstResult)));
    else
        QTest::ignoreMessage(QtWarningMsg, "AccountsManager::setGuiSettings : H264_DVR_SetDevConfig : fail = 0");
    QSignalSpy reboot(m_manager.get(), &AccountsManager::reboot);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_manager->setGuiSettings(), expected);
    QCOMPARE(m_sdk->calls(FakeCameraSdk::Op::Write).size(), 2); // the second block is written whatever the first did
    const auto controls = m_sdk->calls(FakeCameraSdk::Op::Control);
    QCOMPARE(controls.size(), restartAsked ? 1 : 0);
    if (restartAsked) {
        QCOMPARE(controls[0].command, int(CameraSdk::ControlRestart));
        QCOMPARE(controls[0].timeoutMs, 10000);
        QCOMPARE(controls[0].loginId, 4L);
    }
    // The reboot signal is never sent during setGuiSettings itself, only after the delay.
    QCOMPARE(reboot.count(), 0);
    if (reboots) {
        QVERIFY(reboot.wait(2000));
        // A 5 ms margin allows for timer granularity when checking that the delay was honoured.
        QVERIFY2(clock.elapsed() >= timings().accountsRebootDelayMs - 5, qPrintable(QString::number(clock.elapsed())));
    }
    // Long enough for a second (wrong) emission to show.
    QTest::qWait(timings().accountsRebootDelayMs + 50);
    QCOMPARE(reboot.count(), reboots ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestAccountsManager)
#include "tst_accountsmanager.moc"
