// Platform half of GThread: POSIX threads.

#include "GThread.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace
{
// Linux keeps 16 bytes of a thread name, the terminating NUL included.
const size_t kMaxThreadNameBytes = 15;

// The longest start of the name that fits, without splitting a UTF-8
// character.
std::string CutThreadName(const std::string& name)
{
    if (name.size() <= kMaxThreadNameBytes)
        return name;
    size_t length = kMaxThreadNameBytes;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    return name.substr(0, length);
}

bool IsProcessMainThread()
{
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}
}  // namespace

TUInt32 GThread::OSCreateDetachedThread()
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return CoreErrorCodes::kError;
    int result = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t handle;
    if (result == 0)
        result = pthread_create(&handle, &attributes, &GThread::PthreadInternal, this);
    pthread_attr_destroy(&attributes);
    return result == 0 ? CoreErrorCodes::kSuccess : CoreErrorCodes::kError;
}

TUInt64 GThread::OSGetCurrentThreadIdentifier()
{
    return static_cast<TUInt64>(pthread_self());
}

void* GThread::OSGetCurrentThread()
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(pthread_self()));
}

void* GThread::OSGetPthreadFromOSData(void* osData)
{
    return osData;
}

bool GThread::AreThreadsEqual(void* a, void* b)
{
    if (a == nullptr || b == nullptr)
        return a == nullptr && b == nullptr;
    return pthread_equal(static_cast<pthread_t>(reinterpret_cast<uintptr_t>(a)),
                         static_cast<pthread_t>(reinterpret_cast<uintptr_t>(b))) != 0;
}

void GThread::OSThreadingSetup()
{
    // POSIX threads need no preparation.
}

void GThread::OSSetCurrentThreadName(const std::string& name)
{
    // The main thread's OS name is the process name on Linux (ps, top,
    // /proc/<pid>/comm); renaming it would hide the program.
    if (IsProcessMainThread())
        return;
    const int error = pthread_setname_np(pthread_self(), CutThreadName(name).c_str());
    if (error != 0)
        GLogger::GetSharedInstance().LogDebug("Miscellaneous", "pthread_setname_np() failed with err: %d (%s)", error,
                                              std::strerror(error));
}

void GThread::OSThreadSetup()
{
}

void GThread::OSThreadCleanup()
{
}
