#pragma once

// GTeardownTable: the order in which the application's classes drop their
// shared instances and class-wide caches when the application ends. The
// order is one table of class names, written once here; each class (in
// whichever layer or library it lives) registers its teardown under its
// name when it is first used or at start-up, and the application delegate
// runs the table once at its teardown. A class that registered nothing is
// skipped; each registered teardown runs at most once per process, also
// when the table is run again. A name outside the table is refused.
//
// Any thread may register; Run is for the main thread.

#include <functional>
#include <string>
#include <vector>

class GTeardownTable
{
public:
    typedef std::function<void()> FTeardown;

    // The class names in teardown order.
    static const std::vector<std::string>& Order();

    // False for a name outside the table. A second registration under a
    // name replaces the first while neither has run.
    static bool Register(const std::string& className, FTeardown teardown);
    // Runs every registered teardown not yet run, in table order.
    static void Run();
    // Tests: forgets the registrations and what has run.
    static void ResetForTesting();
};
