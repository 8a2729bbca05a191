#pragma once

class QObject;
class QRegExpValidator;

// A validator that accepts a dotted-decimal IPv4 address (each part 0 to 255), for the
// address fields of the window and the panels.
QRegExpValidator *makeIpv4Validator(QObject *parent);
