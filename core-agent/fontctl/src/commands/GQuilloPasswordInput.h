#pragma once

// Reads a password without it reaching the command line (which any user can
// read in /proc): from the terminal with echo off after a prompt on stderr,
// or as one line of stdin when stdin is no terminal.
#include <string>

#include "GTypes.h"

// The line without its line break; CoreErrorCodes::kInvalidParam when stdin
// ends before any character, a terminal's failing call's code otherwise.
TUInt32 OSReadQuilloPassword(std::string& password);
