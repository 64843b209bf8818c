#pragma once

// soffice's quit as it begins: the desktop asks its terminate listeners
// before it closes any document, and tells them when a quit is called off
// (a document kept it open). The adapter holds its ticks meanwhile, so that
// no idle pass runs between the quit's document closes: it would ask the
// agent again, or relaunch one that is gone, in the quit's time.

#include <com/sun/star/uno/XComponentContext.hpp>

namespace LOTerminateWatch
{
void Install(const css::uno::Reference<css::uno::XComponentContext>& context);
void Remove();
}  // namespace LOTerminateWatch
