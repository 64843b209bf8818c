/*
 * Keeps one factory for the whole process behind a mutex. Create copies it under the lock and
 * calls the copy after releasing it, so a slow factory holds up no other caller.
 */
#include "GFontFileAnalyzer.h"

#include <mutex>

namespace
{
std::mutex& FactoryLock()
{
    static std::mutex sLock;
    return sLock;
}

GFontFileAnalyzer::TFactory& Factory()
{
    static GFontFileAnalyzer::TFactory sFactory;
    return sFactory;
}
}  // namespace

void GFontFileAnalyzer::SetFactory(const TFactory& factory)
{
    std::lock_guard<std::mutex> guard(FactoryLock());
    Factory() = factory;
}

std::unique_ptr<GFontFileAnalyzer> GFontFileAnalyzer::Create()
{
    TFactory factory;
    {
        std::lock_guard<std::mutex> guard(FactoryLock());
        factory = Factory();
    }
    return factory ? factory() : std::unique_ptr<GFontFileAnalyzer>();
}
