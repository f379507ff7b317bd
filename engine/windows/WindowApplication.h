#pragma once

// The engine's windows need a widget application on the caller's thread. The agent has
// one; a program that only loads the library (a test, a POS integrator's harness) gets
// one made on first need, which then stays for the life of the process.
class CWindowApplication {
public:
    // True when windows can be shown: a widget application exists or was just made.
    // False when the process runs a non-widget Qt application of its own.
    static bool Ensure();
};
