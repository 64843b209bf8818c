#pragma once

// A stand-in for the plug-in interface library: the loader's members point
// at these functions, whose answers the test sets. Only what the wrapper
// calls is there; the rest stays null.

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "CPILoader.h"

struct SFakePluginInterface
{
    uint32_t initApp = 0;
    uint32_t initThread = 0;
    uint32_t running = 1;
    uint32_t runningResult = 0;
    uint32_t standalone = 1;
    uint32_t schemaInSync = 1;
    uint32_t webFonts = 0;
    int webFontsQueries = 0;
    int32_t rawActivation = 4;
    // Results of ActivateFonts, one per call; 0 once they run out.
    std::deque<uint32_t> activateResults;
    uint32_t activateResultAfter = 0;
    std::vector<uint32_t> postScriptIDs = {11};
    std::vector<uint32_t> systemIDs = {70};
    // The library lists of the lookups, in order.
    std::vector<std::vector<uint32_t>> lookupLibraries;
    // GetFontInfoByID: its result, and the font ids it was asked for.
    uint32_t fontInfoResult = 0;
    std::vector<uint32_t> fontInfoIDs;
    // GetFontInfosByIDs: the id lists it was asked for, and the ids it has
    // no record of.
    std::vector<std::vector<uint32_t>> fontInfosIDs;
    std::vector<uint32_t> fontInfosMissing;
    int initAppCalls = 0;
    int activateCalls = 0;
    int registerCalls = 0;
    int unregisterCalls = 0;
    CorvantaPluginCallback registered = nullptr;
    // Run inside RegisterForNotifications: an event while the wrapper is made.
    std::function<void()> onRegister;
};

SFakePluginInterface& Fake();
// Binds the loader's members to the stand-in and resets it.
void InstallFakePluginInterface();
