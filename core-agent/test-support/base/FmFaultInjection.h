#pragma once

// Fault injection for tests: makes the Nth write, sync or rename on files
// below a folder fail with a chosen errno (EIO, ENOSPC ...), as a failing
// disk would.
//
// The calls are intercepted by the shim library fm_fault_shim, which every
// test program of the tree links (it can also be given to any program with
// LD_PRELOAD): write, pwrite, pwrite64, writev, pwritev, copy_file_range,
// the stdio writers fwrite, fputs, fflush and fclose (a failing fclose still
// closes), fsync, fdatasync, rename, renameat and renameat2. A call matches
// when the file (or, for a rename, either name) is the folder given to
// FmFaultArm or lies below it. Unarmed, the shim only forwards. Any thread
// may call; one plan is armed at a time for the whole process.

#include <string>

enum EFmFaultOp : unsigned
{
    kFmFaultWrite = 1,
    kFmFaultSync = 2,
    kFmFaultRename = 4,
    kFmFaultAll = 7,
    // Not in kFmFaultAll: the failing writers above never open. Opens by
    // name: fopen and open (the way GFile opens a file).
    kFmFaultOpen = 8
};

// Starts counting the matching calls of the kinds in nOps; the nFailAt-th
// (from 1) fails with nErrno without doing anything, the others go through.
// nFailAt 0 only counts.
void FmFaultArm(unsigned nOps, unsigned long nFailAt, int nErrno, const std::string& strFolder);
// Stops; returns the number of matching calls seen since FmFaultArm.
unsigned long FmFaultDisarm();
// Whether the armed fault has been injected.
bool FmFaultFired();

// Disarms when it goes out of scope.
class FmScopedFault
{
public:
    FmScopedFault(unsigned nOps, unsigned long nFailAt, int nErrno, const std::string& strFolder)
    {
        FmFaultArm(nOps, nFailAt, nErrno, strFolder);
    }
    FmScopedFault(const FmScopedFault&) = delete;
    FmScopedFault& operator=(const FmScopedFault&) = delete;
    ~FmScopedFault() { (void)FmFaultDisarm(); }
};
