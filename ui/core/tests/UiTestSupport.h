#pragma once

// Shared by the GUI core's tests: the test thread as the GUI's main thread
// (a GManualMainThread the test turns), texts from a table the test fills,
// an alert presenter that answers from a script and records what it was
// shown, and an application shell that records what it was asked. Each is
// installed for one test and removed afterwards.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "IAlertPresenter.h"
#include "IApplicationShell.h"

class UiTableStrings : public ILocalizedStrings
{
public:
    void Set(const std::string& table, const std::string& key, const std::string& text)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mTexts[table + "\n" + key] = text;
    }
    std::string Lookup(const std::string& table, const std::string& key) const override
    {
        std::lock_guard<std::mutex> guard(mLock);
        const auto it = mTexts.find(table + "\n" + key);
        if (it != mTexts.end())
            return it->second;
        mMissing.insert(table + ": " + key);
        return key;
    }
    // The keys looked up without a text, as "table: key", since the last call.
    std::set<std::string> TakeMissing()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return std::exchange(mMissing, {});
    }
    // The texts of the program's English translation, table by table.
    void LoadEnglish()
    {
        std::ifstream file(FM_UI_EN_TRANSLATION);
        std::stringstream text;
        text << file.rdbuf();
        const std::string ts = text.str();
        // Contexts are cut out by search: a lazy regex over a whole context
        // recurses once a character and overflows the stack on a long one.
        const std::regex message("<source>([^<]*)</source>\\s*<translation>([^<]*)</translation>");
        for (size_t at = ts.find("<context>"); at != std::string::npos; at = ts.find("<context>", at))
        {
            const size_t name = ts.find("<name>", at);
            const size_t nameEnd = ts.find("</name>", name);
            const size_t end = ts.find("</context>", nameEnd);
            if (name == std::string::npos || nameEnd == std::string::npos || end == std::string::npos)
                break;
            const std::string table = ts.substr(name + 6, nameEnd - name - 6);
            const std::string body = ts.substr(nameEnd, end - nameEnd);
            for (std::sregex_iterator m(body.begin(), body.end(), message), last; m != last; ++m)
                Set(table, (*m)[1], (*m)[2]);
            at = end;
        }
    }

private:
    mutable std::mutex mLock;
    std::map<std::string, std::string> mTexts;
    mutable std::set<std::string> mMissing;
};

class UiScriptedAlerts : public IAlertPresenter
{
public:
    struct SShown
    {
        SAlert alert;
        bool sheet = false;
        void* window = nullptr;
    };

    // The answers of the next alerts, in order; 0 once the script is used up.
    void Answer(std::vector<int> answers)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mAnswers.assign(answers.begin(), answers.end());
    }
    std::vector<SShown> Shown()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mShown;
    }
    int RunModal(const SAlert& alert) override { return Record(alert, false, nullptr); }
    void BeginSheet(const SAlert& alert, void* window, FDone done) override
    {
        const int answer = Record(alert, true, window);
        if (done)
            done(answer);
    }

private:
    int Record(const SAlert& alert, bool sheet, void* window)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mShown.push_back({alert, sheet, window});
        if (mAnswers.empty())
            return 0;
        const int answer = mAnswers.front();
        mAnswers.pop_front();
        return answer;
    }

    std::mutex mLock;
    std::deque<int> mAnswers;
    std::vector<SShown> mShown;
};

class UiRecordingShell : public IApplicationShell
{
public:
    std::atomic<int> launches{0};
    std::atomic<int> terminations{0};
    // Runs at each launch, on the thread that asked.
    std::function<void()> onLaunch;

    void LaunchAgentIfNotRunning() override
    {
        ++launches;
        if (onLaunch)
            onLaunch();
    }
    void Terminate() override { ++terminations; }
    void RestartApplication() override {}
    TUInt32 DoDBUpgrade() override { return 0; }
    void ContinueStartup() override {}
    void CheckForUpdates() override {}
};

// How many files fontconfig lists, outside the system's /usr folders,
// whose line (file and family) holds the text: the faces the agent
// activated.
inline size_t UiActiveFontFiles(const std::string& text)
{
    FILE* list = ::popen("fc-list : file family 2>/dev/null", "r");
    if (list == nullptr)
        return 0;
    size_t count = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, list) != nullptr)
    {
        const std::string listed(line);
        if (listed.find(text) != std::string::npos && listed.rfind("/usr/", 0) != 0)
            ++count;
    }
    ::pclose(list);
    return count;
}

// The services above, installed for each test.
class UiServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mMainThread = std::make_shared<GManualMainThread>();
        GMainThread::SetShared(mMainThread);
        mStrings = std::make_shared<UiTableStrings>();
        GLocalizedStrings::Install(mStrings);
        mAlerts = std::make_shared<UiScriptedAlerts>();
        GAlertPresenter::Install(mAlerts);
        mShell = std::make_shared<UiRecordingShell>();
        GApplicationShell::Install(mShell);
    }
    void TearDown() override
    {
        GNotificationCenter::Default().RemoveObserver(this);
        mMainThread->Teardown();
        GApplicationShell::Install(nullptr);
        GAlertPresenter::Install(nullptr);
        GLocalizedStrings::Install(nullptr);
        GMainThread::SetShared(nullptr);
    }

    // Turns the main thread until done() or five seconds have passed.
    bool TurnUntil(const std::function<bool()>& done, unsigned timeoutMs = 5000)
    {
        return mMainThread->RunUntil(done, timeoutMs);
    }

    // Records the posts of a name, on whichever thread they arrive.
    std::shared_ptr<std::vector<GNotification>> Observe(const std::string& name)
    {
        auto posts = std::make_shared<std::vector<GNotification>>();
        auto lock = std::make_shared<std::mutex>();
        GNotificationCenter::Default().AddObserver(this, name, nullptr,
                                                   [posts, lock](const GNotification& n)
                                                   {
                                                       std::lock_guard<std::mutex> guard(*lock);
                                                       posts->push_back(n);
                                                   });
        return posts;
    }

    std::shared_ptr<GManualMainThread> mMainThread;
    std::shared_ptr<UiTableStrings> mStrings;
    std::shared_ptr<UiScriptedAlerts> mAlerts;
    std::shared_ptr<UiRecordingShell> mShell;
};
