/*
 * Wraps a load's interaction handler in a UNO object that tells a callback about each request
 * before passing it on. Watch builds the wrapper; its two handling methods both go through Note,
 * which classifies the request's content with IsLoadFailure, and that in turn rests on
 * ErrorCodeOf. The wrapper's fields are const, so it keeps no state of its own between requests.
 */
#include "LOLoadFailureWatch.h"

#include <utility>
#include <vector>

#include <com/sun/star/task/ErrorCodeIOException.hpp>
#include <com/sun/star/task/ErrorCodeRequest.hpp>
#include <com/sun/star/task/XInteractionHandler2.hpp>
#include <cppuhelper/implbase1.hxx>

using namespace css;

namespace
{
// soffice's error codes (ErrCode) mark a warning, after which the load goes
// on, with their top bit.
constexpr uint32_t kWarningBit = 0x80000000u;

class FailureWatch : public cppu::WeakImplHelper1<task::XInteractionHandler2>
{
public:
    FailureWatch(const uno::Reference<task::XInteractionHandler>& original, LOLoadFailureWatch::FNote note)
        : mOriginal(original), mOriginal2(original, uno::UNO_QUERY), mNote(std::move(note))
    {
    }

    const uno::Reference<task::XInteractionHandler>& Original() const { return mOriginal; }

    uno::Any SAL_CALL queryInterface(const uno::Type& type) override
    {
        // The base class would offer XInteractionHandler2 whatever the original can do; an empty
        // Any is UNO's answer for an interface an object lacks.
        if (type == cppu::UnoType<task::XInteractionHandler2>::get() && !mOriginal2.is())
            return uno::Any();
        return WeakImplHelper1::queryInterface(type);
    }

    uno::Sequence<uno::Type> SAL_CALL getTypes() override
    {
        const uno::Sequence<uno::Type> all = WeakImplHelper1::getTypes();
        if (mOriginal2.is())
            return all;
        // The base lists XInteractionHandler2 but not the XInteractionHandler it extends, so the
        // plain interface is put in before the other is filtered out.
        std::vector<uno::Type> types = {cppu::UnoType<task::XInteractionHandler>::get()};
        for (const uno::Type& type : all)
            if (type != cppu::UnoType<task::XInteractionHandler2>::get())
                types.push_back(type);
        return uno::Sequence<uno::Type>(types.data(), static_cast<sal_Int32>(types.size()));
    }

    void SAL_CALL handle(const uno::Reference<task::XInteractionRequest>& request) override
    {
        Note(request);
        mOriginal->handle(request);
    }

    sal_Bool SAL_CALL handleInteractionRequest(const uno::Reference<task::XInteractionRequest>& request) override
    {
        Note(request);
        return mOriginal2.is() && mOriginal2->handleInteractionRequest(request);
    }

private:
    // Before the original's dialog, which may stay up for as long as the
    // user leaves it.
    void Note(const uno::Reference<task::XInteractionRequest>& request)
    {
        // A null request gives an empty Any, which carries no code: the note still runs, with
        // failure false.
        const uno::Any asked = request.is() ? request->getRequest() : uno::Any();
        mNote(asked, LOLoadFailureWatch::IsLoadFailure(asked));
    }

    const uno::Reference<task::XInteractionHandler> mOriginal;
    const uno::Reference<task::XInteractionHandler2> mOriginal2;
    const LOLoadFailureWatch::FNote mNote;
};
}  // namespace

uno::Reference<task::XInteractionHandler> LOLoadFailureWatch::Watch(
    const uno::Reference<task::XInteractionHandler>& original, FNote note)
{
    if (!original.is())
        return original;
    // Unwrapping keeps watches from nesting; otherwise an older note would run beside the new one.
    const FailureWatch* const watch = dynamic_cast<FailureWatch*>(original.get());
    return new FailureWatch(watch != nullptr ? watch->Original() : original, std::move(note));
}

bool LOLoadFailureWatch::IsLoadFailure(const uno::Any& asked)
{
    const uint32_t code = ErrorCodeOf(asked);
    // 0x00000101 counts as a failure, 0x80000101 as a warning, and 0 as no error at all.
    return code != 0 && (code & kWarningBit) == 0;
}

uint32_t LOLoadFailureWatch::ErrorCodeOf(const uno::Any& asked)
{
    task::ErrorCodeRequest error;
    // The signed ErrCode is made unsigned so that its top bit can be tested as a plain flag.
    if (asked >>= error)
        return static_cast<uint32_t>(error.ErrCode);
    task::ErrorCodeIOException aborted;
    if (asked >>= aborted)
        return static_cast<uint32_t>(aborted.ErrCode);
    return 0;
}
