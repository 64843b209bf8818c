/*
 * Gives IProxyCache an empty body for each call, so a derived cache is concrete with no more than
 * the overrides it cares about. NamingCache in the repair tests, for example, replaces the flush
 * and the single lookup and inherits the rest.
 */
#pragma once

// An item cache that keeps nothing: every call does nothing and answers
// empty. Tests derive from it and override only what they watch.

#include <memory>
#include <vector>

#include "IProxyCache.h"

class NullProxyCache : public IProxyCache
{
public:
    void prepareToBeDeallocated() override {}
    void flushFontCaches(const std::vector<TUInt32>&) override {}
    void flushFamilyCache(TUInt32) override {}
    // A test whose code needs a font's name has to override this one, since null is the answer for
    // every id.
    std::shared_ptr<FontProxy> getFontProxyForID(TUInt32) override { return nullptr; }
    void pauseFillingInProxies() override {}
    void resumeFillingInProxies() override {}
    std::vector<std::shared_ptr<FontProxy>> buildFontProxiesWithResultSet(const GSqliteResultset&, TUInt32, bool,
                                                                          const GDictionary&, TError*) override
    {
        return {};
    }
    std::vector<std::shared_ptr<FamilyProxy>> buildFamilyProxiesWithResultSet(const GSqliteResultset&, TUInt32,
                                                                              TError*) override
    {
        return {};
    }
    // nullopt means no error, so a fill counts as done although no proxy was touched.
    TError fillFontProxies(const std::vector<std::shared_ptr<FontProxy>>&) override { return std::nullopt; }
    void fillInFontProxies() override {}
    bool fillingInFontProxies() override { return false; }
};
