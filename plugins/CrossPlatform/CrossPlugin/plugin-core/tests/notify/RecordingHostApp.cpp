/*
 * Gives the plug-in core its host in the tests: GetHostAppInterface returns one shared recorder,
 * so whatever the tested code tells the host lands in the list that the tests compare and clear.
 */
#include "RecordingHostApp.h"

#include "PlatformStringUtils.h"

RecordingHostApp& RecordingHostApp::Get()
{
    // Created on first use and never deleted, so the reference holds until the process ends.
    static RecordingHostApp* const sHost = new RecordingHostApp();
    return *sHost;
}

HostAppInterface* HostAppInterface::GetHostAppInterface()
{
    return &RecordingHostApp::Get();
}

void RecordingHostApp::Progress(const char* name, CFDictionaryRef progress)
{
    auto number = [&](const char* key)
    {
        CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
        CFTypeRef value = CFDictionaryGetValue(progress, k);
        CFRelease(k);
        // Stays -1 when the entry is absent or no number; an empty dictionary gives "-1/-1 -"
        // after the name.
        SInt64 n = -1;
        if (value != nullptr && CFGetTypeID(value) == CFNumberGetTypeID())
            (void)CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &n);
        return std::to_string(n);
    };
    CFTypeRef text = CFDictionaryGetValue(progress, CFSTR("text"));
    calls.push_back(std::string(name) + " " + number("stepIndex") + "/" + number("numSteps") + " " +
                    (text != nullptr && CFGetTypeID(text) == CFStringGetTypeID()
                         ? GetStdString(static_cast<CFStringRef>(text))
                         : "-"));
}
