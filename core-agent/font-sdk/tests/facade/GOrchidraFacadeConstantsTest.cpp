#include "GOrchidraFacadeConstants.h"

#include <gtest/gtest.h>

// The names peers spell out on their own side (agent handler tables, the
// GUI); a slip in case or punctuation breaks the protocol silently.
TEST(GOrchidraFacadeConstantsTest, NamesPeersSpellOut)
{
    typedef GOrchidraFacadeConstants F;
    typedef GOrchidraServerFacadeConstants S;
    const std::pair<std::string, const char*> cases[] = {
        {F::GetMessageActionString_getDatabaseSchemaVersion(), "getDatabaseSchemaVersion"},
        {F::GetOptionsKeyString_databaseSchemaVersion(), "DatabaseSchemaVersion"},
        {F::GetDataChangeKeysChangedKey(), "keys_changed"},
        {F::GetNotificationKey_KinseekerNumFonts(), "kinseeker-numfonts"},
        {F::GetDataChangeNotificationName(), "notification.data-changed"},
        {S::GetOptionsKeyString_replicationMode(), "replicationMode"},
        {S::GetNotificationDataKey_replicationMode(), "replicationMode"},
        {S::GetNotificationDataKey_replicationError(), "TModuleErrorCode"},
        {S::GetBonjourServiceType_orchidra(), "_vdfonts._tcp."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, c.first);
}
