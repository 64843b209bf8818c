// The record's text rules: an empty array is written and reads back empty, no
// array removes the property, a non-array reads as none, text that is no
// property list leaves the held record alone.

#include <gtest/gtest.h>

#include "GlyphSealSupport.h"
#include "LOGlyphSealRecord.h"

namespace
{
// Builds one record per name, in the order given. The caller owns the array and has to release it;
// an empty list yields an empty array, not null, which is the case the round trip needs.
CFMutableArrayRef Fonts(std::initializer_list<const char*> names)
{
    CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    for (const char* name : names)
    {
        CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
        CFMutableDictionaryRef record = GlyphSealSupport::CreateGlyphSealDictionary(text);
        CFArrayAppendValue(array, record);
        // kCFTypeArrayCallBacks make the array retain what is appended, so this gives up just the
        // creating reference and the record lives on in the array.
        CFRelease(record);
        CFRelease(text);
    }
    return array;
}

std::string NameAt(CFArrayRef array, CFIndex i)
{
    return GlyphSealSupport::GetStringValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(array, i)),
                                            kGM_PostScriptNameKey);
}

// A well-formed property list whose root is a dictionary: it parses, so what turns it down is its
// type and not its syntax.
const char* const kDictionaryText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>a</key><string>b</string></dict>"
    "</plist>\n";
}  // namespace

TEST(DocumentRecord, RecordsRoundTripInOrderAndAnEmptyArrayStaysAnArray)
{
    // The second pass holds no records, so its name loop runs zero times and the null and count
    // checks carry the case.
    for (CFMutableArrayRef fonts : {Fonts({"DejaVuSans-Bold", "DejaVuSerif"}), Fonts({})})
    {
        DocGlyphSealInfo written;
        written.SetGlyphSealData(fonts, true);
        EXPECT_TRUE(written.IsDirty());
        const std::optional<std::string> text = written.WriteToText();
        ASSERT_TRUE(text.has_value());
        // Writing clears the mark that SetGlyphSealData set through its second argument.
        EXPECT_FALSE(written.IsDirty());
        DocGlyphSealInfo read;
        read.ReadFromText(*text);
        // Stops here on null, since CFArrayGetCount below must not be handed a null array.
        ASSERT_NE(nullptr, read.GetGlyphSealData()) << *text;
        ASSERT_EQ(CFArrayGetCount(fonts), CFArrayGetCount(read.GetGlyphSealData()));
        for (CFIndex i = 0; i < CFArrayGetCount(fonts); ++i)
            EXPECT_EQ(NameAt(fonts, i), NameAt(read.GetGlyphSealData(), i));
        CFRelease(fonts);
    }
}

TEST(DocumentRecord, NoArrayRemovesTheProperty)
{
    DocGlyphSealInfo info;
    EXPECT_FALSE(info.WriteToText().has_value());
    CFMutableArrayRef fonts = Fonts({"A"});
    info.SetGlyphSealData(fonts, false);
    EXPECT_FALSE(info.IsDirty()) << "a read-back record does not mark the document changed";
    // Null replaces the array held since the call above, so the missing text comes from the
    // removal and not from a record that was empty all along.
    info.SetGlyphSealData(nullptr, true);
    EXPECT_FALSE(info.WriteToText().has_value());
    CFRelease(fonts);
}

TEST(DocumentRecord, TextThatIsNoArrayOfRecords)
{
    const struct
    {
        const char* name;
        const char* text;
        bool heldAfter;
    } cases[] = {
        {"a dictionary reads as none", kDictionaryText, false},
        {"no property list leaves the record", "not a property list", true},
        {"empty text leaves the record", "", true},
    };
    for (const auto& c : cases)
    {
        DocGlyphSealInfo info;
        CFMutableArrayRef fonts = Fonts({"A"});
        info.SetGlyphSealData(fonts, false);
        CFRelease(fonts);
        // The dictionary parses and displaces the held record with none; the other two texts fail
        // to parse and leave it in place.
        info.ReadFromText(c.text);
        // Just presence is compared: a held record whose content had changed would still pass.
        EXPECT_EQ(c.heldAfter, info.GetGlyphSealData() != nullptr) << c.name;
    }
}
