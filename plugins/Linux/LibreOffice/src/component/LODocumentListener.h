#pragma once

// The one document event listener, on soffice's global event broadcaster
// (which delivers headless too). Each event goes through the event table to
// the responder, under the adapter lock, on the thread that sent it.

#include <com/sun/star/uno/XComponentContext.hpp>

namespace LODocumentListener
{
void Install(const css::uno::Reference<css::uno::XComponentContext>& context);
void Remove();
}  // namespace LODocumentListener
