/*
 * Holds help texts for the activation commands in an unnamed namespace, so each source file that
 * includes it gets its own private copy.
 */
#pragma once

// Description pieces the activation commands share.
namespace
{
// Stops before the valid values; each command appends its own list right after this line.
constexpr const char* kModeLine = "mode (optional): Activation mode specified to protect deactivation (e.g. a permanent "
                                  "activation can't be undone by a plugin deactivation).\n";
// The defaults named here repeat the initial values of SRequest, so a change to one needs the
// other.
constexpr const char* kOverrideLines =
    "system-override (optional): If set, attempts to override any conflicting system font.\n"
    "override (optional): If set, attempts to override any conflicting font.\n"
    "Defaults: mode=temporary system-override=false override=true\n";
// The deactivation texts end with the name of the receiver.
constexpr const char* kDeactivateText = "The ids parameter is expected to contain valid font ids, i.e. "
                                        "values from the id column of the FontFace table of the database.  NOTE: "
                                        "this method does NOT verify these id values before sending - this permits "
                                        "this method to be used to send invalid values to test ";
} // namespace
