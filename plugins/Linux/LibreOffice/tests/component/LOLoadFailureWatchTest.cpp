// The watch the detection puts in the place of a load's interaction handler,
// over handlers of the test's own: each request reaches the original handler
// unchanged and after the watch's note, through the interface it came by,
// and only a load's error (the codes soffice 7.4 gives a failed import, a
// warning's and its loader's report of the abort) counts as a failure.

#include <gtest/gtest.h>

#include <com/sun/star/document/BrokenPackageRequest.hpp>
#include <com/sun/star/document/FilterOptionsRequest.hpp>
#include <com/sun/star/document/LockedDocumentRequest.hpp>
#include <com/sun/star/task/DocumentPasswordRequest2.hpp>
#include <com/sun/star/task/ErrorCodeIOException.hpp>
#include <com/sun/star/task/ErrorCodeRequest.hpp>
#include <com/sun/star/task/XInteractionHandler2.hpp>
#include <cppuhelper/implbase1.hxx>

#include <string>
#include <vector>

#include "LOLoadFailureWatch.h"

using namespace css;

namespace
{
// A request that holds a fixed Any and offers no continuations, so whatever handles it has only
// the asked value to judge by.
class Request : public cppu::WeakImplHelper1<task::XInteractionRequest>
{
public:
    explicit Request(const uno::Any& asked) : mAsked(asked) {}
    uno::Any SAL_CALL getRequest() override { return mAsked; }
    uno::Sequence<uno::Reference<task::XInteractionContinuation>> SAL_CALL getContinuations() override { return {}; }

private:
    const uno::Any mAsked;
};

// What the handlers were told, in turn: "note", "handle" or "handle2", with
// the request the original had.
struct SJournal
{
    // The test's note callbacks and the handlers write to this one list, which makes the order
    // between them visible.
    std::vector<std::string> calls;
    // Only handlers add here, so after two requests it holds two entries while calls holds four.
    std::vector<uno::Reference<task::XInteractionRequest>> handled;
};

// An original handler of the interface that records what it is given.
template <typename Interface>
class Handler : public cppu::WeakImplHelper1<Interface>
{
public:
    // Keeps a reference only: the journal must outlive the handler, so the test declares it before
    // the handler's references.
    explicit Handler(SJournal& journal) : mJournal(journal) {}
    void SAL_CALL handle(const uno::Reference<task::XInteractionRequest>& request) override
    {
        Record("handle", request);
    }

protected:
    void Record(const char* call, const uno::Reference<task::XInteractionRequest>& request)
    {
        mJournal.calls.push_back(call);
        mJournal.handled.push_back(request);
    }

private:
    SJournal& mJournal;
};

// Inherits handle from the template, since XInteractionHandler2 extends XInteractionHandler, and
// records its own method under another name so that the test can tell which interface a request
// came through.
class Handler2 : public Handler<task::XInteractionHandler2>
{
public:
    using Handler::Handler;
    sal_Bool SAL_CALL handleInteractionRequest(const uno::Reference<task::XInteractionRequest>& request) override
    {
        Record("handle2", request);
        // A fixed true lets the test see that the original's answer comes back through the watch.
        return true;
    }
};

// The Any carries the static type T, so a request must be passed as its own struct and not as a
// base of it.
template <typename T>
uno::Any Asked(const T& request)
{
    return uno::Any(request);
}

// Takes the code unsigned because one such as 0x84070b4d does not fit a positive sal_Int32; the
// cast keeps its bits and gives a negative ErrCode.
task::ErrorCodeRequest ErrorCode(uint32_t code)
{
    task::ErrorCodeRequest request;
    request.ErrCode = static_cast<sal_Int32>(code);
    return request;
}

TEST(LOLoadFailureWatchTest, OnlyALoadsErrorCountsAsItsFailure)
{
    // An exception used as a plain value: it is never thrown, only wrapped in an Any like the
    // other requests.
    task::ErrorCodeIOException aborted;
    aborted.ErrCode = 0x11b;
    document::LockedDocumentRequest locked;
    locked.DocumentURL = "file:///tmp/locked.odt";
    const struct
    {
        const char* name;
        uno::Any asked;
        bool failure;
    } cases[] = {
        {"the import's format error", Asked(ErrorCode(0x4070b0f)), true},
        {"the loader's report of the load it gave up", Asked(aborted), true},
        {"a warning after which the document opens", Asked(ErrorCode(0x84070b4d)), false},
        {"an error code of no error", Asked(ErrorCode(0)), false},
        {"the password question", Asked(task::DocumentPasswordRequest2()), false},
        {"the repair question", Asked(document::BrokenPackageRequest()), false},
        {"the lock question", Asked(locked), false},
        {"a filter's options", Asked(document::FilterOptionsRequest()), false},
        {"nothing", uno::Any(), false},
    };
    // The row's name is in the message because the loop goes on after a failed row.
    for (const auto& each : cases)
        EXPECT_EQ(each.failure, LOLoadFailureWatch::IsLoadFailure(each.asked)) << each.name;
}

TEST(LOLoadFailureWatchTest, EachRequestReachesTheOriginalUnchangedAfterTheNoteThroughTheInterfaceItCameBy)
{
    // Runs everything once for each kind of original, as the watch has to offer the same
    // interfaces as the handler behind it.
    for (const bool original2 : {false, true})
    {
        SCOPED_TRACE(original2 ? "an original with XInteractionHandler2" : "an original with XInteractionHandler only");
        SJournal journal;
        // Both kinds are held as the base interface, so the static type tells Watch nothing about
        // XInteractionHandler2.
        const uno::Reference<task::XInteractionHandler> original =
            original2 ? uno::Reference<task::XInteractionHandler>(new Handler2(journal))
                      : uno::Reference<task::XInteractionHandler>(new Handler<task::XInteractionHandler>(journal));
        std::vector<bool> failures;
        const uno::Reference<task::XInteractionHandler> watch =
            LOLoadFailureWatch::Watch(original,
                                      [&](const uno::Any&, bool failure)
                                      {
                                          journal.calls.push_back("note");
                                          failures.push_back(failure);
                                      });
        ASSERT_TRUE(watch.is());
        // UNO_QUERY leaves the reference empty when the interface is not offered, which is the
        // expected result for the plain original.
        const uno::Reference<task::XInteractionHandler2> watch2(watch, uno::UNO_QUERY);
        EXPECT_EQ(original2, watch2.is()) << "the watch has XInteractionHandler2 as the original has it";
        // The type list is a separate answer from the query above, so a watch could get one right
        // and the other wrong; both are compared with the original.
        bool typed2 = false;
        for (const uno::Type& type : uno::Reference<lang::XTypeProvider>(watch, uno::UNO_QUERY_THROW)->getTypes())
            typed2 = typed2 || type == cppu::UnoType<task::XInteractionHandler2>::get();
        EXPECT_EQ(original2, typed2) << "and says so of its types";

        const uno::Reference<task::XInteractionRequest> error(new Request(Asked(ErrorCode(0x4070b0f))));
        const uno::Reference<task::XInteractionRequest> question(new Request(Asked(task::DocumentPasswordRequest2())));
        // The error goes through handle in both runs. The question goes through the newer method
        // where the watch has it, so the first run expects handle twice and the second handle,
        // then handle2.
        watch->handle(error);
        if (watch2.is())
            EXPECT_TRUE(watch2->handleInteractionRequest(question)) << "the original's answer";
        else
            watch->handle(question);
        const std::vector<std::string> calls = {"note", "handle", "note", original2 ? "handle2" : "handle"};
        EXPECT_EQ(calls, journal.calls);
        // Stops here on a wrong count, since the next lines index both entries.
        ASSERT_EQ(2u, journal.handled.size());
        // UNO references compare by object identity, so a copy or a wrapper around the request
        // would fail even with equal contents.
        EXPECT_EQ(error, journal.handled[0]);
        EXPECT_EQ(question, journal.handled[1]);
        // One entry per note: true for the format error, false for the password question.
        EXPECT_EQ((std::vector<bool>{true, false}), failures);

        // A second detection or a reload watches the original, not the watch.
        journal.calls.clear();
        const uno::Reference<task::XInteractionHandler> again =
            LOLoadFailureWatch::Watch(watch, [&](const uno::Any&, bool) { journal.calls.push_back("second note"); });
        again->handle(error);
        // Had the new watch wrapped the old one, the first callback would run too and the list
        // would be second note, note, handle.
        EXPECT_EQ((std::vector<std::string>{"second note", "handle"}), journal.calls);
    }
}
}  // namespace
