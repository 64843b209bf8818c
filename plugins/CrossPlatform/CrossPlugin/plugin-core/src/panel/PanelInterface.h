#pragma once

// The panel's way into the plug-in interface library: the loader's bound
// function, checked before use. A name the loader left unbound fails its
// handler with kNullPointer (logged) instead of calling through null.

#include "CPILoader.h"
#include "CoreErrorCodes.h"
#include "GCheck.h"

#define PANEL_REQUIRE_FUNCTION(name)                                                                  \
    CHK_NULL(GLogger::kLoggingLevel_Error, "Miscellaneous", CPILoader::GetSharedInstance()->pf##name, \
             CoreErrorCodes::kNullPointer)

// The call, with the facade handle fetched anew right before it.
#define PANEL_CALL(name, ...) \
    CPILoader::GetSharedInstance()->pf##name(CPILoader::GetSharedInstance()->pfGetPluginFacadeInstance(), __VA_ARGS__)
