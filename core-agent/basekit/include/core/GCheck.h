#pragma once

// The check macros: the one way a failure is reported. At the site that finds
// a failure a check writes one line through the shared logger,
//   Error='<name>'  File='<file>'  Line=<n>  Expression='<text>'  Code='<code>'
// under the given identifier at the given level, and then hands the code on
// unchanged. On success a check costs the expression and one comparison:
// no string, no lookup, no logger.
//
// Kinds (the expression is evaluated exactly once):
//   CHK_ERR (level, identifier, call)              fails when call != 0; code = its result
//   CHK_COND(level, identifier, condition, code)   fails when condition is true
//   CHK_TRUE(level, identifier, condition, code)   fails when condition is false
//   CHK_NULL(level, identifier, pointer, code)     fails when pointer is null
//   CHK_LOCK(level, identifier, scopedLock)        fails when !scopedLock.IsLocked();
//                                                  code GScopedLock::kFailedToAcquireLock
//   CHK_FAIL(level, identifier, code)              fails here, where the caller has
//                                                  already found the failure; the
//                                                  line's expression reads 'true',
//                                                  as a condition check on true
// Outcome forms:
//   plain  : returns the code from the enclosing function;
//   _EXIT  : stores the code in the local TUInt32 CHK_ERR_VAR and jumps to
//            the label CHK_EXIT (the function's single exit);
//   _LOG   : only logs and carries on (constructors, destructors, cleanup).
// level is a GLogger::LoggingLevel (None: never written); identifier is
// anything that converts to std::string. Both are evaluated only on failure.
// Any thread may run a check: its line goes through the shared logger, whose
// locking GLogger.h describes.
// CHK_LOCK names GScopedLock, which its caller has included to hold the lock.
#include <string>

#include "GLogger.h"
#include "GTypes.h"

// Writes the check line; the failure path of every check macro.
void GCheckReportFailure(GLogger::LoggingLevel level, const std::string& identifier, TUInt32 code,
                         const char* file, int line, const char* expression)
    __attribute__((cold, noinline));

#define GCHK_FAIL_(level, identifier, code, expressionText) \
    GCheckReportFailure((level), (identifier), (code), __FILE__, __LINE__, expressionText)

// ---- call checks ----
#define CHK_ERR(level, identifier, call)                            \
    do                                                              \
    {                                                               \
        const TUInt32 chkCode_ = static_cast<TUInt32>(call);        \
        if (__builtin_expect(chkCode_ != 0, 0))                     \
        {                                                           \
            GCHK_FAIL_(level, identifier, chkCode_, #call);         \
            return chkCode_;                                        \
        }                                                           \
    } while (0)

#define CHK_ERR_EXIT(level, identifier, call)                       \
    do                                                              \
    {                                                               \
        const TUInt32 chkCode_ = static_cast<TUInt32>(call);        \
        if (__builtin_expect(chkCode_ != 0, 0))                     \
        {                                                           \
            GCHK_FAIL_(level, identifier, chkCode_, #call);         \
            CHK_ERR_VAR = chkCode_;                                 \
            goto CHK_EXIT;                                          \
        }                                                           \
    } while (0)

#define CHK_ERR_LOG(level, identifier, call)                        \
    do                                                              \
    {                                                               \
        const TUInt32 chkCode_ = static_cast<TUInt32>(call);        \
        if (__builtin_expect(chkCode_ != 0, 0))                     \
        {                                                           \
            GCHK_FAIL_(level, identifier, chkCode_, #call);         \
        }                                                           \
    } while (0)

// ---- generic failure-on-true helpers ----
#define GCHK_IF_(level, identifier, failed, code, expressionText)   \
    do                                                              \
    {                                                               \
        if (__builtin_expect(!!(failed), 0))                        \
        {                                                           \
            const TUInt32 chkCode_ = static_cast<TUInt32>(code);    \
            GCHK_FAIL_(level, identifier, chkCode_, expressionText);\
            return chkCode_;                                        \
        }                                                           \
    } while (0)

#define GCHK_IF_EXIT_(level, identifier, failed, code, expressionText) \
    do                                                              \
    {                                                               \
        if (__builtin_expect(!!(failed), 0))                        \
        {                                                           \
            const TUInt32 chkCode_ = static_cast<TUInt32>(code);    \
            GCHK_FAIL_(level, identifier, chkCode_, expressionText);\
            CHK_ERR_VAR = chkCode_;                                 \
            goto CHK_EXIT;                                          \
        }                                                           \
    } while (0)

#define GCHK_IF_LOG_(level, identifier, failed, code, expressionText) \
    do                                                              \
    {                                                               \
        if (__builtin_expect(!!(failed), 0))                        \
        {                                                           \
            GCHK_FAIL_(level, identifier, static_cast<TUInt32>(code), expressionText); \
        }                                                           \
    } while (0)

// ---- condition checks: fail when the condition is true ----
#define CHK_COND(level, identifier, condition, code) \
    GCHK_IF_(level, identifier, condition, code, #condition)
#define CHK_COND_EXIT(level, identifier, condition, code) \
    GCHK_IF_EXIT_(level, identifier, condition, code, #condition)
#define CHK_COND_LOG(level, identifier, condition, code) \
    GCHK_IF_LOG_(level, identifier, condition, code, #condition)

// ---- must-hold checks: fail when the condition is false ----
#define CHK_TRUE(level, identifier, condition, code) \
    GCHK_IF_(level, identifier, !(condition), code, "!(" #condition ")")
#define CHK_TRUE_EXIT(level, identifier, condition, code) \
    GCHK_IF_EXIT_(level, identifier, !(condition), code, "!(" #condition ")")
#define CHK_TRUE_LOG(level, identifier, condition, code) \
    GCHK_IF_LOG_(level, identifier, !(condition), code, "!(" #condition ")")

// ---- null checks ----
#define CHK_NULL(level, identifier, pointer, code) \
    GCHK_IF_(level, identifier, (pointer) == nullptr, code, "(" #pointer ") == NULL")
#define CHK_NULL_EXIT(level, identifier, pointer, code) \
    GCHK_IF_EXIT_(level, identifier, (pointer) == nullptr, code, "(" #pointer ") == NULL")
#define CHK_NULL_LOG(level, identifier, pointer, code) \
    GCHK_IF_LOG_(level, identifier, (pointer) == nullptr, code, "(" #pointer ") == NULL")

// ---- failing here: the caller has found the failure ----
#define CHK_FAIL(level, identifier, code)                           \
    do                                                              \
    {                                                               \
        const TUInt32 chkCode_ = static_cast<TUInt32>(code);        \
        GCHK_FAIL_(level, identifier, chkCode_, "true");            \
        return chkCode_;                                            \
    } while (0)

#define CHK_FAIL_EXIT(level, identifier, code)                      \
    do                                                              \
    {                                                               \
        const TUInt32 chkCode_ = static_cast<TUInt32>(code);        \
        GCHK_FAIL_(level, identifier, chkCode_, "true");            \
        CHK_ERR_VAR = chkCode_;                                     \
        goto CHK_EXIT;                                              \
    } while (0)

#define CHK_FAIL_LOG(level, identifier, code) \
    GCHK_FAIL_(level, identifier, static_cast<TUInt32>(code), "true")

// ---- lock checks ----
#define CHK_LOCK(level, identifier, scopedLock)                                     \
    GCHK_IF_(level, identifier, !(scopedLock).IsLocked(), GScopedLock::kFailedToAcquireLock, \
             "!(" #scopedLock ").IsLocked()")
#define CHK_LOCK_EXIT(level, identifier, scopedLock)                                \
    GCHK_IF_EXIT_(level, identifier, !(scopedLock).IsLocked(), GScopedLock::kFailedToAcquireLock, \
                  "!(" #scopedLock ").IsLocked()")
#define CHK_LOCK_LOG(level, identifier, scopedLock)                                 \
    GCHK_IF_LOG_(level, identifier, !(scopedLock).IsLocked(), GScopedLock::kFailedToAcquireLock, \
                 "!(" #scopedLock ").IsLocked()")
