/*
 * Carries one configuration write from the request to a single finished() result, using the
 * searcher for every frame. sendNewConfig() sends SETCONF_REQ copies and starts the answer timer.
 * Whichever comes first, onConfigAnswer() or onConfigAnswerTimeout(), clears m_awaitingAnswer and
 * starts the search phase. That phase alternates between sendNewConfigCheckResult(), which emits a
 * WHO and starts m_checkTimer, and checkForLastChangedUKDCP(), which looks at what onRecord()
 * caught. finish() ends every path through reset(), which clears the state they share.
 */
#include "intercom/intercomwriter.h"

#include "base/repeatedsend.h"
#include "base/timings.h"
#include "intercom/devicesearcherukdcp.h"
#include "intercom/intercomlogging.h"

#include <QTimer>

namespace {

// The parent owns the timer. Being single-shot, each start() fires once, and a start() while one
// is pending replaces it.
QTimer *singleShotTimer(QObject *parent)
{
    auto *timer = new QTimer(parent);
    timer->setSingleShot(true);
    return timer;
}

} // namespace

bool IntercomWriter::Result::tookEffect() const
{
    // Refused, NothingChanged and Unknown give false.
    return outcome == Outcome::Confirmed || outcome == Outcome::ConfirmedNotFound || outcome == Outcome::TookEffect;
}

QString IntercomWriter::Result::toString() const
{
    // Example: a refusal gives "Refused notice=2 message=<device text>"; the device part is added
    // only when a record came back.
    QString text = outcomeName(outcome) + QStringLiteral(" notice=") + QString::number(int(notice));
    if (!message.isEmpty())
        text += QStringLiteral(" message=") + message;
    if (device)
        text += QStringLiteral(" device=") + Ukdcp::macBytesToText(device->info.mac) + QLatin1Char(' ') +
                Ukdcp::ipv4BytesToText(device->info.ip);
    return text;
}

QString IntercomWriter::outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Confirmed:
        return QStringLiteral("Confirmed");
    case Outcome::ConfirmedNotFound:
        return QStringLiteral("ConfirmedNotFound");
    case Outcome::Refused:
        return QStringLiteral("Refused");
    case Outcome::TookEffect:
        return QStringLiteral("TookEffect");
    case Outcome::NothingChanged:
        return QStringLiteral("NothingChanged");
    case Outcome::Unknown:
        // Breaking here lets the return after the switch cover Unknown and any value outside the
        // enum.
        break;
    }
    return QStringLiteral("Unknown");
}

IntercomWriter::IntercomWriter(DeviceSearcherUKDCP *searcher, QObject *parent)
    : QObject(parent)
    , m_searcher(searcher)
{
    // The timers and the copy sender are children of the writer, so they stop and die with it. The
    // searcher connections last for the writer's whole life.
    m_copies = new RepeatedSend(this);
    m_answerTimer = singleShotTimer(this);
    connect(m_answerTimer, &QTimer::timeout, this, &IntercomWriter::onConfigAnswerTimeout);
    m_lookTimer = singleShotTimer(this);
    connect(m_lookTimer, &QTimer::timeout, this, &IntercomWriter::sendNewConfigCheckResult);
    m_checkTimer = singleShotTimer(this);
    connect(m_checkTimer, &QTimer::timeout, this, &IntercomWriter::checkForLastChangedUKDCP);
    // The searcher signals every answer; m_awaitingAnswer decides whether this writer still takes
    // it.
    connect(m_searcher, &DeviceSearcherUKDCP::configAnswerReceived, this, &IntercomWriter::onConfigAnswer);
    connect(m_searcher, &DeviceSearcherUKDCP::receivedData, this, &IntercomWriter::onRecord);
}

IntercomWriter::~IntercomWriter() = default;

bool IntercomWriter::isWriting() const
{
    return m_write.has_value();
}

void IntercomWriter::sendNewConfig(const Ukdcp::WriteRequest &request)
{
    // Clears any write under way first, so none of its timers or copies can fire into the new one.
    reset();
    m_write = request;
    m_awaitingAnswer = true;
    // The request or its answer may be lost: the same frame goes again while no answer has
    // come. It names the device's MAC and carries the same settings, so a copy that
    // reaches it again changes nothing more; every copy leaves well before a device that
    // took the first could be back from its restart.
    m_copies->start(timings().ukdcpWriteCopies, timings().ukdcpWriteGapMs, [this, request](int copy) {
        m_searcher->sendNewConfig(request);
        // Copy 0 is the first send; only repeats are logged.
        if (copy > 0)
            qCDebug(lcIntercom).noquote() << "UKDCP: SETCONF_REQ ponownie do ip" << request.target.toString();
    });
    emit showWaitDialog();
    // The answer timer and the copies run together; the first of answer or timeout clears
    // m_awaitingAnswer, so the other returns early.
    m_answerTimer->start(timings().ukdcpAnswerMs);
}

void IntercomWriter::onConfigAnswer(qint8 result)
{
    // An answer after the timeout, or after finish(), is dropped here.
    if (!m_awaitingAnswer)
        return;
    m_awaitingAnswer = false;
    m_answerTimer->stop();
    m_copies->stop();
    // Result 1 is acceptance (resultMessage() gives no text for it). The notice sits between a
    // hide and a show, and the counter restarts so three searches follow the first-check delay.
    if (result == 1) {
        emit hideWaitDialog();
        emit notice(Notice::Saved);
        emit showWaitDialog();
        checkCounter = 0;
        m_lookTimer->start(timings().ukdcpFirstCheckMs);
        return;
    }
    const QString message = Ukdcp::resultMessage(result);
    // finish() resets and emits finished() before the refresh is scheduled. The refresh is bound
    // to this writer, so it is dropped if the writer is destroyed first.
    finish(Result{Outcome::Refused, Notice::DeviceError, message, std::nullopt});
    // The list shows the device as it is now.
    QTimer::singleShot(timings().ukdcpRefreshAfterErrorMs, this, &IntercomWriter::searchAgain);
    qCWarning(lcIntercom).noquote() << QStringLiteral("ERROR: Urzadzenie UKDCP odpowiedzialo bledem: \"") + message +
                                           QStringLiteral("\" na ramke konfiguracyjna");
}

void IntercomWriter::onConfigAnswerTimeout()
{
    if (!m_awaitingAnswer)
        return;
    m_awaitingAnswer = false;
    m_copies->stop();
    // Ends the searcher's matching of SETCONF_RESP as well, so a late answer is no longer
    // forwarded.
    m_searcher->stopWaitingForConfigAnswer();
    // Whether the write took effect is unknown: the device is looked for by its MAC, and
    // the settings it answers with tell. The wait dialog stays up meanwhile.
    qCWarning(lcIntercom).noquote() << "UKDCP: brak odpowiedzi SETCONF_RESP od" << m_write->target.toString()
                                    << "- szukanie urzadzenia po MAC";
    m_unconfirmed = true;
    checkCounter = 0;
    // Unlike the confirmed path, the first search goes out at once, with no first-check delay.
    sendNewConfigCheckResult();
}

void IntercomWriter::sendNewConfigCheckResult()
{
    // Trace without an answer: the search at counter 0 misses, and the counter is then 1. This
    // branch shows StillLooking once, zeroes the counter and waits the first-check delay. Up to
    // three more searches follow, four in all.
    if (m_unconfirmed && checkCounter == 1 && !m_stillLookingShown) {
        // Silent at the first look: it may be restarting with the new settings, so it is
        // looked for as after a confirmed write.
        m_stillLookingShown = true;
        emit hideWaitDialog();
        emit notice(Notice::StillLooking);
        emit showWaitDialog();
        checkCounter = 0;
        m_lookTimer->start(timings().ukdcpFirstCheckMs);
        return;
    }
    // Three searches without the device end the write: ConfirmedNotFound after an accepted write,
    // Unknown after a silent one.
    if (checkCounter >= 3) {
        finish(Result{m_unconfirmed ? Outcome::Unknown : Outcome::ConfirmedNotFound, Notice::NotFoundAgain, QString(),
                      std::nullopt});
        return;
    }
    ++checkCounter;
    // The old answer is cleared and m_looking is set before the WHO goes out, so only answers to
    // this search count.
    m_lookupAnswer.reset();
    m_looking = true;
    searchAgain();
    m_checkTimer->start(timings().ukdcpCheckIntervalMs);
}

void IntercomWriter::searchAgain()
{
    // The list is emptied before the WHO, so the answers land in an empty list.
    emit refreshListDevicesUKDCP();
    m_searcher->sendWhoBroadcast(Ukdcp::AllDeviceTypes);
}

void IntercomWriter::onRecord(const Ukdcp::DeviceRecord &record)
{
    // Matched on the MAC, not the address, since the write may have given the device a new IP. If
    // it answers twice, the later record wins.
    if (m_looking && m_write && record.info.mac == m_write->mac)
        m_lookupAnswer = record;
}

void IntercomWriter::checkForLastChangedUKDCP()
{
    // Closes the window: answers arriving after the look are not recorded.
    m_looking = false;
    if (m_lookupAnswer)
        abortCheckResult();
    else
        sendNewConfigCheckResult();
}

void IntercomWriter::abortCheckResult()
{
    // An accepted write that is found again is Confirmed, with nothing more to tell.
    Result result{Outcome::Confirmed, Notice::None, QString(), m_lookupAnswer};
    if (m_unconfirmed) {
        // Nobody confirmed the write: the settings the device answers with tell.
        const bool tookEffect = carriesSettings(m_lookupAnswer->info, *m_write);
        qCDebug(lcIntercom).noquote() << "UKDCP: urzadzenie" << Ukdcp::macBytesToText(m_write->mac)
                                      << (tookEffect ? "ma nowe ustawienia" : "ma dotychczasowe ustawienia");
        result.outcome = tookEffect ? Outcome::TookEffect : Outcome::NothingChanged;
        result.notice = tookEffect ? Notice::TookEffect : Notice::NothingChanged;
    }
    finish(result);
}

void IntercomWriter::finish(const Result &result)
{
    // State is cleared before the signals, so receivers of finished() see isWriting() false and
    // may start a new write.
    reset();
    emit hideWaitDialog();
    emit finished(result);
}

void IntercomWriter::reset()
{
    // The searcher's wait is ended only when one is still open.
    if (m_awaitingAnswer)
        m_searcher->stopWaitingForConfigAnswer();
    m_copies->stop();
    m_answerTimer->stop();
    m_lookTimer->stop();
    m_checkTimer->stop();
    m_write.reset();
    m_awaitingAnswer = false;
    m_unconfirmed = false;
    m_stillLookingShown = false;
    m_looking = false;
    m_lookupAnswer.reset();
    checkCounter = 0;
}

bool IntercomWriter::carriesSettings(const Ukdcp::DeviceInfo &device, const Ukdcp::WriteRequest &request)
{
    // Builds the request in its wire form, so flags compare as 0/1 and addresses as four bytes,
    // the same as the decoded answer.
    const Ukdcp::SetConfRequest asked = Ukdcp::setConfRequest(request);
    if (device.dhcp != asked.dhcp || device.usrp != asked.usrp)
        return false;
    // With USRP on, the server is searched for by the device itself, so its name is not compared.
    if (!asked.usrp && device.server != asked.server)
        return false;
    // With DHCP, the device's addresses are assigned, so only fixed addresses must match those
    // written.
    if (!asked.dhcp && (device.ip != asked.ip || device.netmask != asked.netmask || device.gateway != asked.gateway ||
                        device.dns != asked.dns))
        return false;
    return true;
}
