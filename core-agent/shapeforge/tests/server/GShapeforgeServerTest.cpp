// The helper's answers as they go on the wire.

#include <gtest/gtest.h>

#include "GLibXMLSerializable.h"
#include "GShapeforgeKeys.h"
#include "GShapeforgeServer.h"

namespace
{
typedef GShapeforgeKeys K;
}  // namespace

// An answer that cannot be written whole goes as the "error" answer, never
// cut where the writer stopped (which the agent would take for a helper
// that died on the file).
TEST(GShapeforgeServerTest, AnswerThatCannotBeWrittenWholeGoesAsTheErrorAnswer)
{
    GKVTree face;
    face.SetValueForKey(GValue(std::string("Odd\x01" "Sans")), K::GetFamilyName());
    GKVTree reply;
    reply.SetValueForKey(GValue(std::vector<GValue::TreePtr>{GValue::TreePtr(new GKVTree(face))}),
                         K::GetResultsKVTreeVector());
    std::string text;
    EXPECT_EQ(GLibXMLSerializable::kInvalidTextContent, GShapeforgeServer::GetReplyText(reply, text));
    GKVTree sent;
    ASSERT_EQ(0u, sent.SetFromXMLBuffer(text.data(), static_cast<unsigned long>(text.size())));
    GKVTree expected;
    expected.SetValueForKey(GValue("error"), K::GetError());
    EXPECT_EQ(expected, sent);

    face.SetValueForKey(GValue("OddSans"), K::GetFamilyName());
    reply.SetValueForKey(GValue(std::vector<GValue::TreePtr>{GValue::TreePtr(new GKVTree(face))}),
                         K::GetResultsKVTreeVector());
    ASSERT_EQ(0u, GShapeforgeServer::GetReplyText(reply, text));
    GKVTree whole;
    ASSERT_EQ(0u, whole.SetFromXMLBuffer(text.data(), static_cast<unsigned long>(text.size())));
    EXPECT_EQ(reply, whole);
}
