/*
 * Gives back the faces that client processes held once those processes end. Hold files a request's
 * faces under the process id taken from the sender's name and opens a pidfd for it; a detached
 * thread in Watch polls those pidfds, and Release strikes off faces the client no longer wants.
 * When a process ends, ReleaseEnded schedules a task for the faces no other recorded client holds,
 * and the task deactivates those still in the automatic mode. mLock guards mClients, which the
 * requests and the watching thread share; an eventfd tells the thread that the list has grown.
 */
#include "GClientActivations.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <thread>

#include "CoreErrorCodes.h"
#include "GActivationHandlers.h"
#include "GCheck.h"
#include "GFontActivationManager.h"
#include "GFontActivationUtils.h"
#include "GScopedLock.h"
#include "GTaskHandler.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "Font Activator";
// A process id in a link's name: decimal, as pid_t holds it.
constexpr size_t kMaxPidDigits = 9;

// The faces an ended client held, deactivated once nobody else holds them.
class GReleaseEndedClientTask : public GTaskHandler
{
public:
    GReleaseEndedClientTask(const std::string& taskID, pid_t pid, std::vector<TUInt32> fontIDs)
        : GTaskHandler(taskID), mPid(pid), mFontIDs(std::move(fontIDs))
    {
    }

    TUInt32 HandleTask() override
    {
        // After the start-up sequence and outside a shutdown, as a client's
        // deactivation request.
        GScopedLock startup(GFontActivationManager::StartupShutdownMutex(), true,
                            new GFontActivationManager::GRequestLockStrategy());
        CHK_TRUE(GLogger::kLoggingLevel_Info, kLogId, startup.IsLocked(), GScopedLock::kFailedToAcquireLock);
        // Only the faces still auto-activated: the user may have activated
        // one for good since.
        GFontActivationUtils::TFontInfoMap infos;
        const TUInt32 read = GFontActivationUtils::GetSharedInstance().GetSFontInfo(mFontIDs, infos);
        if (read != GFontActivationUtils::kInvalidFontIDs)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, read);
        std::vector<TUInt32> automatic;
        for (const auto& [fontID, info] : infos)
            if (info.mode == kActivationMode_pluginAuto)
                automatic.push_back(fontID);
        GLogger::GetSharedInstance().LogInfo(kLogId, "The client process %d ended: releasing %zu of its %zu faces",
                                             static_cast<int>(mPid), automatic.size(), mFontIDs.size());
        if (automatic.empty())
            return 0;
        GKVMessageHandler_DeactivateFonts deactivation;
        bool stopped = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, deactivation.DeactivateFonts(automatic, stopped));
        return 0;
    }

private:
    const pid_t mPid;
    const std::vector<TUInt32> mFontIDs;
};

// Whether the process (still running, or ended but not reaped) is the
// agent's user's; an ended and reaped one counts as its: its pidfd says so.
bool IsOfThisUser(pid_t pid)
{
    struct stat info;
    const std::string path = "/proc/" + std::to_string(pid);
    return ::stat(path.c_str(), &info) != 0 || info.st_uid == ::geteuid();
}
}  // namespace

GClientActivations& GClientActivations::GetSharedInstance()
{
    // Never deleted, because the detached watching thread goes on using the object until the
    // process exits.
    static GClientActivations* const sInstance = new GClientActivations();
    return *sInstance;
}

GClientActivations::GClientActivations() : mWake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, mWake >= 0, CoreErrorCodes::kError);
    // Without the eventfd no thread is started, and Hold then records nothing, since nobody would
    // notice a client's end.
    if (mWake >= 0)
        std::thread([this] { Watch(); }).detach();
}

bool GClientActivations::ProcessOfSender(const std::string& sender, pid_t& pid)
{
    // The third field from the end: "<stem>.<session>.<pid>.<thread>.<n>".
    size_t end = sender.size();
    // Counting from the end lets the stem hold dots of its own. For "app.1.4242.7.3" the two steps
    // put end at index 12 and then 10, the dot after the process id; start becomes 5, and the
    // digits between are "4242".
    for (int field = 0; field < 2; ++field)
    {
        end = sender.rfind('.', end == 0 ? 0 : end - 1);
        if (end == std::string::npos || end == 0)
            return false;
    }
    const size_t start = sender.rfind('.', end - 1);
    if (start == std::string::npos)
        return false;
    const std::string digits = sender.substr(start + 1, end - start - 1);
    if (digits.empty() || digits.size() > kMaxPidDigits ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // At most nine digits get here, so 999999999 is the largest value; it fits a 32-bit pid_t and
    // cannot make stol throw.
    pid = static_cast<pid_t>(std::stol(digits));
    return pid > 1;
}

void GClientActivations::Hold(const std::string& sender, const std::vector<TUInt32>& fontIDs)
{
    pid_t pid = 0;
    if (fontIDs.empty() || mWake < 0 || !ProcessOfSender(sender, pid))
        return;
    std::lock_guard<std::mutex> guard(mLock);
    const auto known = mClients.find(pid);
    if (known != mClients.end())
    {
        // The pidfd is already in the table, so the set just grows, without duplicates, and the
        // thread needs no wake-up: it reads the set only once the process has ended.
        known->second.fontIDs.insert(fontIDs.begin(), fontIDs.end());
        return;
    }
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
    {
        // Ended before its request was carried out.
        if (errno == ESRCH)
            ReleaseEnded(pid, std::set<TUInt32>(fontIDs.begin(), fontIDs.end()));
        else
            CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
        return;
    }
    if (!IsOfThisUser(pid) || mClients.size() >= kMaxClients)
    {
        GLogger::GetSharedInstance().LogWarning(kLogId, "Not watching client process %d", static_cast<int>(pid));
        ::close(pidfd);
        return;
    }
    SClient& client = mClients[pid];
    client.pidfd = pidfd;
    client.fontIDs.insert(fontIDs.begin(), fontIDs.end());
    // The thread may be blocked in poll on a list made before this client was added; the write
    // ends that wait, so the next round includes the new pidfd.
    const uint64_t one = 1;
    CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, ::write(mWake, &one, sizeof(one)) == sizeof(one),
                 CoreErrorCodes::kError);
}

void GClientActivations::Release(const std::string& sender, const std::vector<TUInt32>& fontIDs)
{
    pid_t pid = 0;
    if (!ProcessOfSender(sender, pid))
        return;
    std::lock_guard<std::mutex> guard(mLock);
    // The entry stays even when its last face goes, because only Watch closes pidfds; an empty set
    // later gives ReleaseEnded nothing to schedule.
    const auto known = mClients.find(pid);
    if (known != mClients.end())
        for (const TUInt32 fontID : fontIDs)
            known->second.fontIDs.erase(fontID);
}

void GClientActivations::Watch()
{
    for (;;)
    {
        // Slot 0 is the eventfd, so the pidfd of pids[i] sits at fds[i + 1]; both lists are
        // rebuilt from mClients in each round.
        std::vector<pollfd> fds{{mWake, POLLIN, 0}};
        std::vector<pid_t> pids;
        {
            std::lock_guard<std::mutex> guard(mLock);
            for (const auto& [pid, client] : mClients)
            {
                fds.push_back({client.pidfd, POLLIN, 0});
                pids.push_back(pid);
            }
        }
        // Only this thread closes the pidfds, so those polled stay open.
        if (::poll(fds.data(), fds.size(), -1) < 0)
        {
            if (errno == EINTR)
                continue;
            CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
            return;
        }
        // Reading sets the eventfd's counter back to zero; left unread, it would make every
        // following poll return at once.
        uint64_t woken = 0;
        if ((fds[0].revents & POLLIN) != 0)
            (void)::read(mWake, &woken, sizeof(woken));
        std::lock_guard<std::mutex> guard(mLock);
        for (size_t i = 0; i < pids.size(); ++i)
        {
            if (fds[i + 1].revents == 0)
                continue;
            // The entry is still there, as only this loop erases any. Erasing before the next pass
            // matters when two holders end in one round: if processes 100 and 200 both held face
            // 7, the first pass still sees 200 holding it, and the second, with 100 gone,
            // schedules it once.
            const auto ended = mClients.find(pids[i]);
            const std::set<TUInt32> fontIDs = std::move(ended->second.fontIDs);
            ::close(ended->second.pidfd);
            mClients.erase(ended);
            ReleaseEnded(pids[i], fontIDs);
        }
    }
}

void GClientActivations::ReleaseEnded(pid_t pid, const std::set<TUInt32>& fontIDs)
{
    // Called with mLock held, since it walks mClients and takes no lock itself.
    std::vector<TUInt32> unheld;
    for (const TUInt32 fontID : fontIDs)
    {
        bool held = false;
        for (const auto& [other, client] : mClients)
            held = held || (other != pid && client.fontIDs.count(fontID) != 0);
        if (!held)
            unheld.push_back(fontID);
    }
    if (unheld.empty())
        return;
    // The counter keeps task ids apart when a process id recurs, as in "ReleaseEndedClient.4242.0"
    // and "ReleaseEndedClient.4242.1".
    static std::atomic<unsigned> sReleases(0);
    const std::string taskID =
        "ReleaseEndedClient." + std::to_string(pid) + "." + std::to_string(sReleases.fetch_add(1));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                GTaskManager::GetSharedInstance().ScheduleTask(
                    std::make_shared<GReleaseEndedClientTask>(taskID, pid, std::move(unheld)),
                    GTaskManager::kExecutionTime_Now));
}
