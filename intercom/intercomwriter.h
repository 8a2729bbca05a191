#pragma once

#include "intercom/ukdcpframes.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

class DeviceSearcherUKDCP;
class QTimer;
class RepeatedSend;

// A configuration write to one intercom, from the request until the device is seen again:
// sends the SETCONF_REQ (again while no answer comes), waits for the device's answer, then
// searches again until the device answers under its MAC or the searches run out. Without
// an answer, the settings the device then reports tell whether the write took effect. The
// socket and the frames are the searcher's; nothing here asks or shows anything.
class IntercomWriter : public QObject
{
    Q_OBJECT
public:
    // What the user is told; the numbers are the main window's notice codes.
    enum class Notice : int {
        None = 0,
        NotConfirmed = 1,   // no SETCONF_RESP in time (no longer given: the device is looked for instead)
        DeviceError = 2,    // the device refused the write; its message comes along
        Saved = 3,          // the device accepted the write; it is looked for next
        NotFoundAgain = 4,  // the device was not found again after the write
        TookEffect = 5,     // no answer, but the device reports the new settings
        NothingChanged = 6, // no answer, and the device reports its old settings
        StillLooking = 7,   // no answer and not found yet: it may be restarting, so it is looked for further
    };

    enum class Outcome {
        Confirmed,         // the device confirmed the write and answered a search again
        ConfirmedNotFound, // it confirmed, but answered none of the searches after it
        Refused,           // it answered with an error: nothing was written
        TookEffect,        // no answer to the write; the device reports the settings written
        NothingChanged,    // no answer to the write; the device reports its old settings
        Unknown,           // no answer and not found again: whether the write took effect is not known
    };

    struct Result
    {
        Outcome outcome = Outcome::Unknown;
        Notice notice = Notice::None; // the closing notice; None when there is nothing to say
        QString message;              // the device's own result message (Refused)
        // The device's answer to the search that found it again.
        std::optional<Ukdcp::DeviceRecord> device;

        // Only where the device confirmed the write or reports the settings written.
        bool tookEffect() const;
        QString toString() const;
    };

    static QString outcomeName(Outcome outcome);

    IntercomWriter(DeviceSearcherUKDCP *searcher, QObject *parent = nullptr);
    ~IntercomWriter() override;

    // From the request until finished().
    bool isWriting() const;

    // Whether a device's answer shows the settings a write asked for (the addresses only
    // when the write gave fixed ones, the server name only without PBX auto-search).
    static bool carriesSettings(const Ukdcp::DeviceInfo &device, const Ukdcp::WriteRequest &request);

signals:
    // The wait around the write and the search after it; every show is followed by a hide.
    void showWaitDialog();
    void hideWaitDialog();
    // Said while the write goes on (Saved, StillLooking), between a hide and a show. The
    // next wait is timed from the moment the receivers return, so an open message box holds it.
    void notice(IntercomWriter::Notice notice);
    // A new search starts: the list is to be emptied for its answers. The writer sends the WHO.
    void refreshListDevicesUKDCP();
    // The end of the write, after the last hide.
    void finished(const IntercomWriter::Result &result);

public slots:
    // Starts a write; one still under way is dropped.
    void sendNewConfig(const Ukdcp::WriteRequest &request);

private:
    void onConfigAnswer(qint8 result);
    void onConfigAnswerTimeout();
    // One step of the search for the device: the next search, or the end when they ran out.
    void sendNewConfigCheckResult();
    // The search's answers are in: was the device among them?
    void checkForLastChangedUKDCP();
    // The device answered the search.
    void abortCheckResult();
    void searchAgain();
    void onRecord(const Ukdcp::DeviceRecord &record);
    void finish(const Result &result);
    void reset();

    DeviceSearcherUKDCP *m_searcher;
    RepeatedSend *m_copies = nullptr;
    QTimer *m_answerTimer = nullptr;
    QTimer *m_lookTimer = nullptr;  // the next search for the device
    QTimer *m_checkTimer = nullptr; // the look at a search's answers
    // The write in hand, from the request until finished().
    std::optional<Ukdcp::WriteRequest> m_write;
    bool m_awaitingAnswer = false;
    bool m_unconfirmed = false;                        // no answer came: what the device reports decides
    bool m_stillLookingShown = false;                  // the device was silent at the first look
    bool m_looking = false;                            // between a search and the look at its answers
    std::optional<Ukdcp::DeviceRecord> m_lookupAnswer; // its answer to the latest search
    int checkCounter = 0;                              // searches made for the device
};

Q_DECLARE_METATYPE(IntercomWriter::Result)
