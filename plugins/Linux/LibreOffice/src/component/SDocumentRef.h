#pragma once

// How the adapter knows one of soffice's documents: its model, held weakly so
// that a closed document is not kept alive by the adapter, and a number given
// to each model once per run (TRLibreOfficePluginGlobals::RefForModel).

#include <com/sun/star/frame/XModel.hpp>
#include <cppuhelper/weakref.hxx>

#include <cstdint>

struct SDocumentRef
{
    css::uno::WeakReference<css::frame::XModel> model;
    uint32_t number = 0;  // 0: no document
    css::uno::Reference<css::frame::XModel> GetModel() const { return model; }
};
