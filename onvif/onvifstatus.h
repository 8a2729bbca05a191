#pragma once

#include <QString>

namespace ONVIF {

// How one call to a camera's ONVIF service ended, as a name the camera layer can map to a
// message for the user.
enum class Outcome {
    Ok,
    NotAuthorized,    // 401 after our credentials, or a NotAuthorized / failed-authentication fault
    NotSupported,     // ActionNotSupported, or the camera has no such service
    InvalidArgument,  // the camera refused a value (InvalidArgVal, InvalidArgs)
    Fault,            // any other SOAP fault
    TimedOut,         // no complete answer within the call's time
    NoConnection,     // refused, unreachable, closed before an answer
    HttpError,        // an HTTP status without a SOAP answer
    TooLarge,         // the answer grew past the size cap; the transfer was stopped
    Refused,          // the answer carried a DTD or an entity reference: never read
    Malformed,        // not well-formed, truncated, too deep, or not a SOAP envelope
    UnexpectedAnswer, // a SOAP answer without what the operation returns
};

QString outcomeName(Outcome outcome);

struct Status
{
    Outcome outcome = Outcome::Ok;
    QString detail; // for the log: the fault's reason, the HTTP status, the parser's error

    bool ok() const { return outcome == Outcome::Ok; }
    static Status fail(Outcome outcome, const QString &detail = QString()) { return {outcome, detail}; }
    QString toString() const;
    bool operator==(const Status &other) const { return outcome == other.outcome && detail == other.detail; }
};

// A call's status and, when it is Ok, what the camera answered.
template <typename T> struct Result
{
    Status status;
    T value{};

    bool ok() const { return status.ok(); }
};

} // namespace ONVIF
