/*
 * Turns call outcomes into fixed names for logs; Status::toString adds the detail text when there
 * is any.
 */
#include "onvif/onvifstatus.h"

namespace ONVIF {

QString outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Ok:
        return QStringLiteral("Ok");
    case Outcome::NotAuthorized:
        return QStringLiteral("NotAuthorized");
    case Outcome::NotSupported:
        return QStringLiteral("NotSupported");
    case Outcome::InvalidArgument:
        return QStringLiteral("InvalidArgument");
    case Outcome::Fault:
        return QStringLiteral("Fault");
    case Outcome::TimedOut:
        return QStringLiteral("TimedOut");
    case Outcome::NoConnection:
        return QStringLiteral("NoConnection");
    case Outcome::HttpError:
        return QStringLiteral("HttpError");
    case Outcome::TooLarge:
        return QStringLiteral("TooLarge");
    case Outcome::Refused:
        return QStringLiteral("Refused");
    case Outcome::Malformed:
        return QStringLiteral("Malformed");
    case Outcome::UnexpectedAnswer:
        return QStringLiteral("UnexpectedAnswer");
    }
    // Reached only for a value outside the enumerators, such as an integer cast to Outcome.
    return QStringLiteral("Unknown");
}

QString Status::toString() const
{
    // {TimedOut, "after 5000 ms"} gives "TimedOut: after 5000 ms"; an empty detail gives just
    // "TimedOut".
    return detail.isEmpty() ? outcomeName(outcome) : outcomeName(outcome) + QStringLiteral(": ") + detail;
}

} // namespace ONVIF
