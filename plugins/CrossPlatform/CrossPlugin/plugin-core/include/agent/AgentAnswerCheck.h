#pragma once

// AgentAnswerCheck: the bounded question, asked before a document's agent
// calls, whether the running agent answers at all. An agent that is
// stopped (SIGSTOP) or hung still takes the bytes of every call and never
// answers, so each call would hold the host for the IPC's 30 s wait.
//
// The question is a ping on a thread of its own; the caller waits for its
// answer at most kAnswerTimeoutMs. A ping still out from an earlier check is
// waited for (kAnswerAgainMs) instead of sending another, so a hung agent
// costs one thread at a time, and its answer, once the agent resumes,
// serves the next check. The short wait lasts until a ping is answered: the
// IPC ends a ping of a stopped agent unanswered after its acknowledgement
// wait, and the next ping is given the short wait too, so that an agent
// stopped for minutes costs the long wait once, not once per ping. A ping
// the agent takes only once resumed is answered then, and that answer
// counts; one the IPC ended unanswered past its own time is followed at
// once by another while checks still give up on it, so that the agent,
// once resumed, has one to answer.
// When no answer comes in time the user is told, once per process, that the
// agent is not responding; every later check asks again. An agent that
// answered a ping or a request within kStillAnsweringMs is taken as
// answering without another ping, so that the steps of one opening, which
// follow each other within milliseconds, ask once.
//
// An agent that is not running at all, or that ends while its ping is out,
// is not this check's business (its calls fail at once and the relaunch
// takes them): the check answers true.
// Threads: any thread that calls the agent (a host may open documents on
// several); checks at once share the ping that is out. The ping's thread
// touches only the shared state, under its lock.

#include <cstdint>

class AgentAnswerCheck
{
public:
    // How long a document open waits for the agent's answer: a busy agent
    // on a loaded machine answers a ping well within it, and an opening
    // that asks at each of its steps stays within 2 s.
    static constexpr uint32_t kAnswerTimeoutMs = 1500;
    // How long a later check waits once an earlier one gave up, for the
    // ping that is out or a new one, until a ping is answered: an opening
    // asks at each of its steps, and a host polls, so a hung agent costs the
    // first wait only; an agent just resumed answers in this time.
    static constexpr uint32_t kAnswerAgainMs = 200;
    // How long the ping itself may take once sent: well above a busy agent's
    // answer, and ended by the IPC's own wait for a stopped one.
    static constexpr uint32_t kPingTimeoutMs = 10000;
    // How long an answer stands for the agent's: the steps of one opening,
    // its activation included, and far less than a user takes between two.
    static constexpr uint32_t kStillAnsweringMs = 100;

    // False when the running agent did not answer within kAnswerTimeoutMs
    // (the user told once); true otherwise.
    static bool AgentAnswers();
    // The same, except that no earlier answer stands: a ping answers now or
    // the agent counts as not responding. For a call to the agent that takes
    // long, to tell a busy agent from a stopped one.
    static bool AgentAnswersNow();
    // What AgentAnswersNow found, an agent that does not run told apart.
    enum class EAnswer
    {
        kAnswers,
        kDoesNotAnswer,
        kNotRunning
    };
    static EAnswer AskNow();
    // The agent just answered a request of this process.
    static void NoteAnswered();
};
