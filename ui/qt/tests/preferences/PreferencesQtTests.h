#pragma once

// The program's further Qt Test classes, run by its one main after the
// plug-in manager's.

int RunFontCacheCleanerCommandTest(int argc, char** argv);
int RunVaultPreferencesViewTest(int argc, char** argv);
int RunPrefsAutoActivationAppCellDelegateTest(int argc, char** argv);
