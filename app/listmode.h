#pragma once

#include "base/listoptions.h"

// The program run as "--list": searches, prints the devices on standard output and
// returns the exit code (ListMode::ExitCode). Needs a QCoreApplication (no display);
// the caller has installed the translator.
int runDeviceListing(const ListOptions &options);

// Debug lines go to standard error when verbose and nowhere otherwise; warnings always
// to standard error. Standard output carries only the listing.
void routeListingDiagnostics(bool verbose);
