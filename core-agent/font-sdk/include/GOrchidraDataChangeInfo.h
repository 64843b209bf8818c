#pragma once

// GOrchidraDataChangeInfo: one data-change record of the agent, kept as the
// shared, unread record tree. Copies share the tree. The readers of its
// fields belong to the data facade.

#include <boost/shared_ptr.hpp>

#include "GKVTree.h"

class GOrchidraDataChangeInfo
{
public:
    explicit GOrchidraDataChangeInfo(const boost::shared_ptr<GKVTree>& record) : mRecord(record) {}

    const boost::shared_ptr<GKVTree>& GetRecord() const { return mRecord; }

private:
    boost::shared_ptr<GKVTree> mRecord;
};
