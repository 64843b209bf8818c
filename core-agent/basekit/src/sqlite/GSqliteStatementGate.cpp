// The per-connection gates before statements.

#include "GSqliteStatementGate.h"

#include <atomic>
#include <map>
#include <mutex>

#include "CoreErrorCodes.h"

namespace
{
struct SGates
{
    std::mutex lock;
    std::map<const GSqliteDatabase*, GSqliteStatementGate::TGate> gates;
    // The connections inside their gate: a gate's own statements pass.
    std::map<const GSqliteDatabase*, bool> open;
    // Most processes never set one: their statements look no further.
    std::atomic<size_t> count{0};
};

SGates& Gates()
{
    static SGates gates;
    return gates;
}
}  // namespace

void GSqliteStatementGate::Set(const GSqliteDatabase* db, TGate gate)
{
    SGates& gates = Gates();
    std::lock_guard<std::mutex> hold(gates.lock);
    gates.gates[db] = std::move(gate);
    gates.count = gates.gates.size();
}

void GSqliteStatementGate::Clear(const GSqliteDatabase* db)
{
    SGates& gates = Gates();
    std::lock_guard<std::mutex> hold(gates.lock);
    gates.gates.erase(db);
    // The mark goes with the gate, or a later connection at the same address could start out
    // marked as inside its gate and pass unchecked.
    gates.open.erase(db);
    gates.count = gates.gates.size();
}

TUInt32 GSqliteStatementGate::Pass(const GSqliteDatabase* db, sqlite3_stmt* statement)
{
    SGates& gates = Gates();
    if (gates.count.load(std::memory_order_relaxed) == 0)
        return CoreErrorCodes::kSuccess;
    // The gate is copied out and run without the lock: its own statements come back through Pass
    // and would deadlock on this non-recursive mutex, and a Set or Clear meanwhile must not
    // destroy the function that is running.
    TGate gate;
    {
        std::lock_guard<std::mutex> hold(gates.lock);
        const auto found = gates.gates.find(db);
        if (found == gates.gates.end() || gates.open[db])
            return CoreErrorCodes::kSuccess;
        gate = found->second;
        gates.open[db] = true;
    }
    const TUInt32 err = gate(statement);
    std::lock_guard<std::mutex> hold(gates.lock);
    // Clear may have run while the gate did; writing the mark then would put back the entry that
    // Clear removed.
    if (gates.gates.count(db) != 0)
        gates.open[db] = false;
    return err;
}
