#include <cstdio>

#include "GLogger.h"

void GStdOutLogAppender::Log(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
}

void GLogger::OSRegisterDefaultAppender()
{
    SetAppender(GetDefaultAppenderIdentifier(), new GStdOutLogAppender());
}
