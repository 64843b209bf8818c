#pragma once

// The document's undo manager locked for a change the adapter makes that
// the user did not ask for (no undo step records it), unlocked however the
// change ends. An undo manager locked already (soffice's import locks it
// while it loads the document) is left as it is: unlocking it would let the
// rest of the import record its steps.
//
// Threads: the caller's, under the adapter lock and soffice's SolarMutex.

#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/frame/XModel.hpp>

struct SLOUndoLock
{
    explicit SLOUndoLock(const css::uno::Reference<css::frame::XModel>& model)
    {
        const css::uno::Reference<css::document::XUndoManagerSupplier> supplier(model, css::uno::UNO_QUERY);
        undo = supplier.is() ? supplier->getUndoManager() : nullptr;
        if (undo.is() && undo->isLocked())
            undo = nullptr;
        if (undo.is())
            undo->lock();
    }
    ~SLOUndoLock()
    {
        try
        {
            if (undo.is())
                undo->unlock();
        }
        catch (const css::uno::Exception&)
        {
        }
    }
    SLOUndoLock(const SLOUndoLock&) = delete;
    SLOUndoLock& operator=(const SLOUndoLock&) = delete;
    css::uno::Reference<css::document::XUndoManager> undo;
};
