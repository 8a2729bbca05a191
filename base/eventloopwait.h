#pragma once

// Lets the given time pass while the event loop keeps running, without user input: the
// window stays painted (and is not reported as hanging) while the flow waits, and no
// click or key reaches it before the wait is over.
void waitWithoutUserInput(int ms);

#include <functional>

// Like waitWithoutUserInput, but returns as soon as done() is true (checked after every
// batch of events); at most ms. Returns done().
bool waitWithoutUserInputUntil(const std::function<bool()> &done, int ms);
