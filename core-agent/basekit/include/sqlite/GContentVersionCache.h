#pragma once

// GContentVersionCache: answers read from a database, kept while the
// database's content version (GSqliteDatabase::GetContentVersion) stays the
// one they were read at. Asking at another version drops every kept answer,
// so any commit, by any connection or process, or a reopen makes the next
// look-up read afresh. Read the version before reading the answer: an answer
// kept under an older version than it was read at is only dropped early.
//
// At most maxAnswers are kept; one more drops them all. Thread-safe; threads
// that use different connections see different versions and only miss.

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "GSqliteDatabase.h"

template <typename Key, typename Value>
class GContentVersionCache
{
public:
    using TVersion = GSqliteDatabase::SContentVersion;

    explicit GContentVersionCache(size_t maxAnswers) : m_maxAnswers(maxAnswers) {}

    // The answer kept for key at version, if any.
    std::optional<Value> Find(const TVersion& version, const Key& key)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        MoveTo(version);
        const auto found = m_answers.find(key);
        if (found == m_answers.end())
            return std::nullopt;
        return found->second;
    }

    // Keeps value for key, read at version. An answer read while the content
    // moved on belongs to neither version and is not kept.
    void Keep(const TVersion& version, const Key& key, Value value)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!(m_version == version))
            return;
        if (m_answers.size() >= m_maxAnswers)
            m_answers.clear();
        m_answers.insert_or_assign(key, std::move(value));
    }

private:
    void MoveTo(const TVersion& version)
    {
        if (m_version == version)
            return;
        m_answers.clear();
        m_version = version;
    }

    std::mutex m_lock;
    TVersion m_version;
    std::map<Key, Value> m_answers;
    const size_t m_maxAnswers;
};
