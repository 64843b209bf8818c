#pragma once

// AgentAnswerWatch: whether the agent answers, known without the main
// thread waiting for it. A read the window needs at every turn (the login
// state its menus and print checks ask for) runs on a thread of its own,
// one at a time; one not answered within kSilenceMs makes the agent
// silent, said on the main thread by kNotification_AgentNotAnswering,
// until its answer comes (kNotification_AgentAnswersAgain). While silent,
// the main thread's calls to the agent fail at once instead of waiting
// (CoreAgentController asks isSilent). The window keeps a read going
// every second (beat). The reads' threads are left to end
// by themselves: one that waits on a stopped agent holds nothing the
// window needs. Main thread, but for the reads.

#include <atomic>
#include <functional>
#include <memory>

class AgentAnswerWatch
{
public:
    static const char* const kNotification_AgentNotAnswering;
    static const char* const kNotification_AgentAnswersAgain;
    static constexpr unsigned kSilenceMs = 1000;

    AgentAnswerWatch();
    ~AgentAnswerWatch();

    // Runs the read off the main thread unless one still runs (then the
    // read is left out: the running one says what there is to say).
    void read(std::function<void()> call);
    bool isSilent() const;
    // From now on the read also runs every kBeatMs, so that an agent that
    // stops answering is known within about two seconds, before the window
    // asks it anything; once, later calls do nothing.
    static constexpr unsigned kBeatMs = 1000;
    void beat(std::function<void()> call);

private:
    struct SState;
    std::shared_ptr<SState> mState;
    std::shared_ptr<std::function<void()>> mBeat;
};
