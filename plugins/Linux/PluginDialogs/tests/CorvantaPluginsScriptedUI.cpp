// A stand-in for the dialog program CorvantaPluginsUI: it answers each
// request from a script instead of showing a window, so that tests of the
// library and of the plug-ins can drive every dialog.
//
// The script ($CPF_SCRIPTED_UI_SCRIPT) has a line per dialog name, the first
// line naming the request's "Dialog" is used:
//     MessageBox delay 200 button 1
// Words, in order: "delay <ms>" waits, "await <kind>" waits for a message of
// that kind (its "Dialog"; 30 s at most), "button <n>" answers {"Button": n},
// "answer <file>" answers with the dictionary of that XML file, "silent"
// ends without an answer, "kill" dies by SIGKILL; a line holding "once" is
// taken out of the script when used, so that the dialog's next request takes
// the next line naming it. No line: an empty answer.
// Each request is appended, as its XML, to $CPF_SCRIPTED_UI_LOG when set;
// messages that arrive while the dialog is open are appended too.

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CPFDialogChannel.h"
#include "CPFPropertyListFile.h"

namespace
{
void Log(CFDictionaryRef message)
{
    const char* path = std::getenv("CPF_SCRIPTED_UI_LOG");
    if (path == nullptr || message == nullptr)
        return;
    std::ofstream(path, std::ios::app) << CPF::EncodeFrame(message) << "\n";
}

bool ReadFrame(std::string& buffer, CFDictionaryRef& message, int timeoutMs)
{
    for (;;)
    {
        if (CPF::DecodeFrame(buffer, message))
            return true;
        pollfd ready = {0, POLLIN, 0};
        if (poll(&ready, 1, timeoutMs) <= 0)
            return false;
        char bytes[65536];
        const ssize_t got = read(0, bytes, sizeof(bytes));
        if (got <= 0)
            return false;
        buffer.append(bytes, static_cast<size_t>(got));
    }
}

// A test that awaits a message the library never sends still ends.
const int kAwaitLimitMs = 30000;

// Waits ms, logging whatever the library sends meanwhile; a message of the
// awaited kind (when one is named) ends the wait at once.
void Wait(std::string& buffer, int ms, const std::string& awaited = std::string())
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return;
        CFDictionaryRef message = nullptr;
        if (!ReadFrame(buffer, message, static_cast<int>(left)))
        {
            // Past the time, or the library has closed its end (a box nobody
            // waits for): nothing more can come.
            std::this_thread::sleep_until(end);
            return;
        }
        if (message == nullptr)
            continue;
        Log(message);
        const bool bAwaited =
            !awaited.empty() && CPF::StdString(CFDictionaryGetValue(message, CFSTR("Dialog"))) == awaited;
        CFRelease(message);
        if (bAwaited)
            return;
    }
}

void Answer(CFDictionaryRef answer)
{
    const std::string frame = CPF::EncodeFrame(answer);
    size_t sent = 0;
    while (sent < frame.size())
    {
        const ssize_t n = send(1, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

// Answers one request as the script says: -1 when answered, else the
// program's exit status.
int Serve(std::string& buffer, CFDictionaryRef request)
{
    Log(request);
    const std::string dialog = CPF::StdString(CFDictionaryGetValue(request, CFSTR("Dialog")));

    std::string line;
    if (const char* path = std::getenv("CPF_SCRIPTED_UI_SCRIPT"))
    {
        std::vector<std::string> lines;
        {
            std::ifstream script(path);
            for (std::string candidate; std::getline(script, candidate);)
                lines.push_back(candidate);
        }
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].compare(0, dialog.size() + 1, dialog + " ") == 0)
            {
                line = lines[i].substr(dialog.size() + 1);
                std::istringstream words(line);
                if (std::find(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>(),
                              "once") != std::istream_iterator<std::string>())
                {
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                    std::ofstream script(path, std::ios::trunc);
                    for (const std::string& kept : lines)
                        script << kept << "\n";
                }
                break;
            }
    }

    CFMutableDictionaryRef answer = CPF::CreateDictionary();
    std::istringstream words(line);
    std::string word;
    while (words >> word)
    {
        if (word == "delay")
        {
            int ms = 0;
            words >> ms;
            Wait(buffer, ms);
        }
        else if (word == "await")
        {
            std::string kind;
            words >> kind;
            Wait(buffer, kAwaitLimitMs, kind);
        }
        else if (word == "button")
        {
            SInt32 index = 0;
            words >> index;
            CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &index);
            CFDictionarySetValue(answer, CFSTR("Button"), number);
            CFRelease(number);
        }
        else if (word == "answer")
        {
            std::string file;
            words >> file;
            CFPropertyListRef list = CPF::CopyPropertyListFile(file);
            if (list != nullptr && CFGetTypeID(list) == CFDictionaryGetTypeID())
            {
                CFRelease(answer);
                answer = static_cast<CFMutableDictionaryRef>(const_cast<void*>(list));
            }
            else if (list != nullptr)
            {
                CFRelease(list);
            }
        }
        else if (word == "silent")
        {
            return 0;
        }
        else if (word == "kill")
        {
            raise(SIGKILL);
        }
    }
    Answer(answer);
    CFRelease(answer);
    return -1;
}
}  // namespace

// As the dialog program, it waits for the next request after each answer.
int main()
{
    std::string buffer;
    CFDictionaryRef request = nullptr;
    if (!CPF::ReadRequestFrame(0, buffer, request))
        return 2;
    for (;;)
    {
        const int status = Serve(buffer, request);
        CFRelease(request);
        if (status >= 0)
            return status;
        if (!CPF::ReadRequestFrame(0, buffer, request))
            return 0;
    }
}
