/*
 * Feeds names to GSecretNames::IsSecretName and checks which of them count as naming a secret,
 * whatever their case.
 */
#include "GSecretNames.h"

#include <gtest/gtest.h>

TEST(GSecretNamesTest, NamesOfSecretsAreKnownInAnyCase)
{
    // "license.key" and a bare "Key" count, while "hotkey" and "monkey.count" hold the same
    // letters inside a longer word and do not.
    const struct
    {
        const char* name;
        bool secret;
    } rows[] = {
        {"server.password", true}, {"PASSWD", true},        {"client_secret", true},  {"Session.Token", true},
        {"credential", true},      {"X-Api-Key", true},     {"apikey", true},         {"private_key", true},
        {"license.key", true},     {"Key", true},           {"sessionId", true},      {"Authorization", true},
        {"cookie", true},          {"vault.location", false}, {"keyboard.layout", false}, {"hotkey", false},
        {"monkey.count", false},   {"", false},             {"server.port", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.secret, GSecretNames::IsSecretName(row.name)) << row.name;
}
