#pragma once

// Lets the given time pass while the event loop keeps running, without user input: the
// window stays painted (and is not reported as hanging) while the flow waits, and no
// click or key reaches it before the wait is over.
void waitWithoutUserInput(int ms);
