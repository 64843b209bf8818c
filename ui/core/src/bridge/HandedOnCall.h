#pragma once

// A call handed on to another thread (the agent writes' queue, the main
// thread) may never run: a queue's teardown drops the calls not yet
// started, and a post after the main thread's teardown is refused. A mark
// set for the call before it is handed on ("asked", "reading") and cleared
// inside it would then stand for good; the call HandedOnCall gives clears
// it also when it is dropped.

#include <functional>

// The call, which runs `ifDropped` instead once its last copy ends without
// having run (on the thread that drops it, with no lock of the queue held).
std::function<void()> HandedOnCall(std::function<void()> call, std::function<void()> ifDropped);
