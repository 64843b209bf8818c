#pragma once

// AgentAnswerWatch: the reads the window makes of the agent at every turn
// (the login state its menus and print checks ask for), waited for a short
// while only, so that an agent that is stopped or stuck holds no window.
//
// On the main thread a read is handed on (to the agent writes' queue, in
// order behind the writes handed on before it) and waited for at most
// kWindowWaitMs; one that does not end by then goes on by itself, and until
// it ends no later read is made nor waited for. One that has not ended
// kAnswerWaitMs after it was handed on counts as unanswered: until it ends,
// the agent counts as not answering, which is posted once on the main
// thread (kNotification_AgentNotAnswering), and its end is posted too
// (kNotification_AgentAnswersAgain). Callers answer from their last read
// meanwhile. Nothing here fails a call or makes
// one fail sooner: a read that ends in a relaunch of the agent is waited
// for like any other. Off the main thread a read runs at once.
//
// The commands the user starts on the window (a set's activation, a
// rename) are handed on the same way and not waited for at all: one that
// has not ended kAnswerWaitMs after it was handed on counts as a read gone
// unanswered, and the agent answers again once every command and read
// handed on has ended. A command handed on with a name is said in the
// notice's object (the names of those still waiting, joined by ", "), which
// is posted again whenever that list changes while the agent does not
// answer.
//
// Main thread, but for the reads themselves.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class AgentAnswerWatch
{
public:
    typedef std::function<void()> FRead;
    typedef std::function<void(FRead)> FHandOn;

    // Long enough for an agent at work to answer a read of its state, so
    // that a busy agent is not said to be stuck.
    static constexpr unsigned kAnswerWaitMs = 1000;
    // How long the window's thread waits for a read: short enough that a
    // menu opened as the agent stops still opens at once. A read answered
    // later is taken by the next one.
    static constexpr unsigned kWindowWaitMs = 500;

    // handOn runs a read off the main thread, or drops it (a queue torn
    // down): a call dropped unrun ends as one that ran, but answers nothing.
    // It must outlive the reads.
    explicit AgentAnswerWatch(FHandOn handOn);
    ~AgentAnswerWatch();

    // True when the read ran to its end before the return; false when it
    // went on past kWindowWaitMs, was not made since an earlier call has not
    // ended past its wait, or was dropped unrun by the hand-on.
    bool Read(FRead read);
    // A read whose answer nothing stands for yet (the first one): made also
    // while the agent does not answer, in line as a command is, so that its
    // answer comes once the agent answers again. Waited for at most
    // kWindowWaitMs, and not at all while an earlier call has not ended past
    // its wait or the agent does not answer; true
    // when it ran to its end before the return. A name says it among the
    // commands that wait.
    bool Ask(FRead read, const std::string& name = std::string());
    // Hands the command on and returns; off the main thread it runs at once.
    void HandOn(FRead command, const std::string& name = std::string());

private:
    struct SState;
    // The end of a handed-on call, on its thread.
    static void Ended(const std::shared_ptr<SState>& state);
    // Posts the agent as not answering, unless it is already with the same
    // commands waiting.
    static void GoSilent(SState& state);
    // Says the agent as not answering once kAnswerWaitMs have passed, unless
    // the call has ended by then.
    void WatchForSilence(const std::shared_ptr<std::atomic<bool>>& ended);
    bool WaitForAnswer(std::unique_lock<std::mutex>& guard, const std::function<bool()>& answered);
    const std::shared_ptr<SState> mState;
    const FHandOn mHandOn;
};
