#pragma once

// Kill tests: run a test of this very program in a child process and kill it
// with SIGKILL at a random moment, as a crash or a power cut would stop a
// writer.
//
// The child is this program again, running only the named test (usually a
// DISABLED_ one, the child half of a kill test); it gets the caller's
// environment plus the given entries, its own sandbox inside the caller's,
// and no terminal output. It calls FmChildReady once it has set up and is
// about to do the work to be interrupted; the parent then lets it run for a
// random time up to nMaxRunMicroseconds and kills it.

#include <sys/types.h>

#include <random>
#include <string>
#include <vector>

struct FmChildOutcome
{
    bool bKilled = false; // killed while running (else it ended by itself)
    bool bReady = false;  // it reported ready before it was killed or ended
    int nStatus = 0;      // waitpid status
};

// "Suite.DISABLED_Name" is the test to run in the child; vEnv holds
// "NAME=value" entries added to the environment.
FmChildOutcome FmRunChildAndKill(const std::string& strTestName, const std::vector<std::string>& vEnv,
                                 unsigned nMaxRunMicroseconds, std::mt19937& rng);

// Called by the child half once it is about to start the work.
void FmChildReady();

// Starts the child half as FmRunChildAndKill does and lets it run: its pid,
// or -1 when it could not start. FmWaitForChild waits for its end: the exit
// status, 128 + the signal's number when a signal ended it, -1 on failure.
pid_t FmStartChild(const std::string& strTestName, const std::vector<std::string>& vEnv);
int FmWaitForChild(pid_t child);

// The rounds a kill test runs: FM_KILL_ROUNDS when set, else nDefault.
unsigned FmKillRounds(unsigned nDefault);
// The rounds of another repeated test: the variable when set to a positive
// number, else nDefault.
unsigned FmRounds(const char* szVariable, unsigned nDefault);
