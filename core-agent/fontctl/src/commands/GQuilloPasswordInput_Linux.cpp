#include "GQuilloPasswordInput.h"

#include <cerrno>
#include <iostream>

#include <termios.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"

namespace
{
// Turns the terminal's echo off for its life and back on after.
class GScopedNoEcho
{
public:
    GScopedNoEcho()
    {
        if (::tcgetattr(STDIN_FILENO, &mSaved) != 0)
            return;
        termios quiet = mSaved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        mActive = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~GScopedNoEcho()
    {
        if (mActive)
            (void)::tcsetattr(STDIN_FILENO, TCSAFLUSH, &mSaved);
    }
    bool IsActive() const { return mActive; }
    GScopedNoEcho(const GScopedNoEcho&) = delete;
    GScopedNoEcho& operator=(const GScopedNoEcho&) = delete;

private:
    termios mSaved{};
    bool mActive = false;
};
} // namespace

TUInt32 OSReadQuilloPassword(std::string& password)
{
    password.clear();
    std::string line;
    if (::isatty(STDIN_FILENO) == 1)
    {
        std::cerr << "Password: " << std::flush;
        GScopedNoEcho noEcho;
        // Never read a password that would show as it is typed.
        CHK_TRUE(GLogger::kLoggingLevel_Error, "Quillo", noEcho.IsActive(), CoreErrorCodes::kError);
        const bool read = static_cast<bool>(std::getline(std::cin, line));
        std::cerr << std::endl;
        CHK_TRUE(GLogger::kLoggingLevel_Error, "Quillo", read, CoreErrorCodes::kInvalidParam);
    }
    else
    {
        CHK_TRUE(GLogger::kLoggingLevel_Error, "Quillo", static_cast<bool>(std::getline(std::cin, line)),
                 CoreErrorCodes::kInvalidParam);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    password = line;
    return 0;
}
