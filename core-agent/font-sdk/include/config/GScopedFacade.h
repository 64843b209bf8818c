#pragma once

// GScopedFacade (GScopedOrchidraFacade for the SDK facade): a facade for the
// length of a scope, for code that runs on a thread of its own without a
// client facade. CreateInstance makes and registers a facade (unregistering
// one made before); the scope's end unregisters it. Pointers handed out stay
// valid after the scope ends; the facade is then no longer in the list of
// live facades. The scope does not run the facade's per-thread teardown. Used
// by one thread; failures log under "Miscellaneous".
//
// The scope is written against the facade's two registry operations,
//   static TUInt32 CreateInstance(boost::shared_ptr<TFacade>&);
//   static TUInt32 DeleteInstance(boost::shared_ptr<TFacade>&);
// so this header needs only a declaration of GOrchidraFacade; code that
// makes a scope includes the facade's header.

#include <boost/shared_ptr.hpp>

#include "GCheck.h"
#include "GTypes.h"

class GOrchidraFacade;

template <class TFacade>
class GScopedFacade
{
public:
    GScopedFacade() {}
    virtual ~GScopedFacade()
    {
        // Also without a facade: the registry then reports and logs the empty pointer.
        (void)TFacade::DeleteInstance(mFacade);
        mFacade.reset();
    }

    // On success facade shares the new facade and 0 is returned; on failure
    // facade is left as it was.
    TUInt32 CreateInstance(boost::shared_ptr<TFacade>& facade)
    {
        if (mFacade)
            (void)TFacade::DeleteInstance(mFacade);
        CHK_ERR(GLogger::kLoggingLevel_Error, "Miscellaneous", TFacade::CreateInstance(mFacade));
        facade = mFacade;
        return 0;
    }

private:
    GScopedFacade(const GScopedFacade&) = delete;
    GScopedFacade& operator=(const GScopedFacade&) = delete;

    boost::shared_ptr<TFacade> mFacade;
};

typedef GScopedFacade<GOrchidraFacade> GScopedOrchidraFacade;
