#pragma once

// GContentVersionCache: answers read from a database, kept while the
// database's content version (GSqliteDatabase::GetContentVersion) stays the
// one they were read at. Each connection (the version's open) keeps answers
// of its own, since one connection's version says nothing of another's: a
// host that calls from several threads, each through its connection, would
// otherwise clear the answers at every change of thread. Asking at another
// version of a connection drops that connection's answers, so any commit, by
// any connection or process, makes its next look-up read afresh. Read the
// version before reading the answer: an answer kept under an older version
// than it was read at is only dropped early.
//
// At most maxAnswers are kept per connection; one more drops them all. Of
// more than maxConnections, the least recently used gives way. Thread-safe.

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

    explicit GContentVersionCache(size_t maxAnswers, size_t maxConnections = 8)
        : m_maxAnswers(maxAnswers), m_maxConnections(maxConnections)
    {
    }

    // The answer kept for key at version, if any.
    std::optional<Value> Find(const TVersion& version, const Key& key)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const std::map<Key, Value>& answers = AnswersAt(version).answers;
        const auto found = answers.find(key);
        if (found == answers.end())
            return std::nullopt;
        return found->second;
    }

    // Keeps value for key, read at version. An answer read while the content
    // moved on belongs to neither version and is not kept.
    void Keep(const TVersion& version, const Key& key, Value value)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_connections.find(version.open);
        SConnection& connection = found != m_connections.end() ? found->second : AnswersAt(version);
        if (!(connection.version == version))
            return;
        if (connection.answers.size() >= m_maxAnswers)
            connection.answers.clear();
        connection.answers.insert_or_assign(key, std::move(value));
    }

private:
    struct SConnection
    {
        TVersion version;
        std::map<Key, Value> answers;
        std::uint64_t lastUse = 0;
    };

    // The answers of version's connection, emptied when its content moved.
    SConnection& AnswersAt(const TVersion& version)
    {
        auto found = m_connections.find(version.open);
        if (found == m_connections.end())
        {
            if (m_connections.size() >= m_maxConnections)
                m_connections.erase(std::min_element(m_connections.begin(), m_connections.end(),
                                                     [](const auto& a, const auto& b)
                                                     { return a.second.lastUse < b.second.lastUse; }));
            found = m_connections.emplace(version.open, SConnection()).first;
            found->second.version = version;
        }
        SConnection& connection = found->second;
        if (!(connection.version == version))
        {
            connection.answers.clear();
            connection.version = version;
        }
        connection.lastUse = ++m_uses;
        return connection;
    }

    std::mutex m_lock;
    std::map<std::uint64_t, SConnection> m_connections;
    std::uint64_t m_uses = 0;
    const size_t m_maxAnswers;
    const size_t m_maxConnections;
};
