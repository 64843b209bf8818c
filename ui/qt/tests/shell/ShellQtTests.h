#pragma once

// The program's further Qt Test classes, run by its one main after the
// preferences and menus.

int RunShellDialogsTest(int argc, char** argv);
