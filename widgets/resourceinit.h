#pragma once

// Registers the icons compiled into the GUI library. A static library's resource
// initialiser is dropped by the linker unless something refers to it, so every widget
// that shows an icon calls this first. Safe to call any number of times.
void kdcInitResources();
