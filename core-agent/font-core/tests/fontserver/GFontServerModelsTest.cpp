// What every server model shares: the keys it writes, in their order, and
// the URL it builds.

#include <gtest/gtest.h>

#include <functional>

#include "FcRestRecorder.h"
#include "GFontClientMetrics.h"
#include "GFontMetadata.h"
#include "GFontServerAttributesCollection.h"
#include "GFontServerLibrary.h"
#include "GFontServerLibraryPermissions.h"
#include "GFontServerSet.h"

using restful_mapper::kIgnoreDirtyFlag;
using restful_mapper::kIncludePrimaryKey;

namespace
{

// Turns text into a GUuid for the models that take one. Set reports success as 0; a failed parse
// is reported with the text but does not stop the test.
GUuid Uuid(const std::string& text)
{
    GUuid uuid(GUuid::kEmptyUuid);
    EXPECT_EQ(uuid.Set(text), 0u) << text;
    return uuid;
}

// The two ids differ only in their last digit, A against B, so a URL with library and set swapped
// fails the comparison. Being at namespace scope, they can be used in the table lambdas without a
// capture.
const std::string kLibrary = "0A1B2C3D-0000-4000-8000-00000000000A";
const std::string kSet = "0A1B2C3D-0000-4000-8000-00000000000B";

// Every key a model writes, with its key set when it has one.
template <typename T>
std::string AllKeys(T model)
{
    // Ignoring the dirty flag makes fields nobody assigned appear, as null, so a row shows the
    // full key list. The second flag adds the primary key, which is otherwise left out of a body
    // such as that of a save.
    return model.to_json(kIgnoreDirtyFlag | kIncludePrimaryKey);
}

// Builds a model that has only its key set. Going through primary() avoids naming the key member,
// which is uuid in some models and font_identifier in others: F1 on GFontMetadata comes out as
// font_identifier. A model without a primary key has to go through AllKeys instead.
template <typename T>
std::string AllKeysWithKey(const std::string& key)
{
    T keyed;
    // The model is not const: only its accessor is.
    const_cast<restful_mapper::Primary&>(keyed.primary()) = key;
    return AllKeys(keyed);
}

} // namespace

// The JSON is compared as one string, so a key that is added, renamed or moved in a model fails
// its row until the expected text is changed too.
TEST(FontServerModels, EachModelWritesItsKeysInItsOrder)
{
    struct SRow
    {
        const char* model;
        // Holding a function delays building the model until the loop runs the row, and lets rows
        // with different model types share one table.
        std::function<std::string()> write;
        const char* json;
    };
    // Unset fields come out as null, including the nested parts of GFontClientMetrics, while an
    // empty collection comes out as an empty array. The two font operation collections are given a
    // key, L1 and S1, but write only their operations: that key belongs in the URL.
    const SRow kRows[] = {
        {"GFontServerLibrary", [] { return AllKeysWithKey<GFontServerLibrary>("L1"); },
         R"({"uuid":"L1","name":null,"created":null,"is_cohortia":null})"},
        {"GFontServerLibraryCollection", [] { return AllKeys(GFontServerLibraryCollection()); },
         R"({"libraries":[]})"},
        {"GFontServerSmartSearch", [] { return AllKeysWithKey<GFontServerSmartSearch>("S1"); },
         R"({"uuid":"S1","name":null,"query":null,"date_updated":null})"},
        {"GFontServerSmartSearchCollection", [] { return AllKeys(GFontServerSmartSearchCollection()); },
         R"({"smartsearches":[]})"},
        {"GFontServerFavorite", [] { return AllKeysWithKey<GFontServerFavorite>("F1"); },
         R"({"font_identifier":"F1","is_favorite":null,"date_updated":null})"},
        {"GFontServerFavoritesCollection", [] { return AllKeys(GFontServerFavoritesCollection()); },
         R"({"font_favorites":[]})"},
        {"GFontMetadata", [] { return AllKeysWithKey<GFontMetadata>("F1"); },
         R"({"font_identifier":"F1","dizovari_filename":null,"printer_filename":null,"display_name":null,)"
         R"("postscript_name":null,"full_name":null,"win_full_name":null,"foundry":null,"legacyGlyphSeal":null,)"
         R"("glyphSeal":null,"kerning_checksum":null,"version":null,"type":null,"platform":null,)"
         R"("classification":null,"family":null,"styles":null})"},
        {"GFontToUpload", [] { return AllKeysWithKey<GFontToUpload>("F1"); }, R"({"font_identifier":"F1"})"},
        {"GFontMetadataCollection", [] { return AllKeys(GFontMetadataCollection()); },
         R"({"font_metadata":[],"fonts_to_upload":[]})"},
        {"GFontServerLibraryPermissions", [] { return AllKeysWithKey<GFontServerLibraryPermissions>("L1"); },
         R"({"uuid":"L1"})"},
        {"GFontLibraryOperation",
         [] {
             // The factory fills the object passed as its last argument. It puts a slash before
             // the identifier, so F1 becomes the path /F1.
             GFontLibraryOperation operation;
             GFontLibraryOperation::CreateFontDeleteOperation("F1", operation);
             // A removal has no source, so no from key may appear, not even as null and although
             // the dirty flag is ignored.
             return AllKeys(operation);
         },
         R"({"op":"remove","path":"/F1"})"},
        {"GFontLibraryOperationCollection", [] { return AllKeysWithKey<GFontLibraryOperationCollection>("L1"); },
         R"({"operations":[]})"},
        {"GFontSetOperationCollection", [] { return AllKeysWithKey<GFontSetOperationCollection>("S1"); },
         R"({"operations":[]})"},
        {"GFontClientMetrics", [] { return AllKeys(GFontClientMetrics()); },
         R"({"client_version":null,"system":null,"general":null,"attributes":null,"fonts":null,)"
         R"("libraries_sets":null,"plugins":null})"},
        {"GFontClientSystemMetrics", [] { return AllKeys(GFontClientSystemMetrics()); },
         R"({"platform":null,"os_version":null,"cpu_cores":null,"cpu_speed":null,"cpu_bits":null,)"
         R"("total_memory":null,"language":null})"},
        {"GFontClientGeneralMetrics", [] { return AllKeys(GFontClientGeneralMetrics()); },
         R"({"app_num_launches":null,"archive_archive":null,"archive_restore":null,"glyphwindow_num_uses":null,)"
         R"("kinseeker_num_uses":null,"tempfonts_num_invoked":null,"cachecleaner_num_uses":null,)"
         R"("help_num_uses":null,"collect_num_uses":null,"quicksearch_num_uses":null,"find_num_uses":null,)"
         R"("google_fonts_enabled":null,"vault_defaultlocation":null,"family_view":null,"preview_mode":null,)"
         R"("app_language":null})"},
        {"GFontClientAttributesMetrics", [] { return AllKeys(GFontClientAttributesMetrics()); },
         R"({"custom_classifications_assigned_count":null,"custom_foundries_assigned_count":null,)"
         R"("custom_tags_assigned_count":null,"custom_styles_assigned_count":null})"},
        {"GFontClientFontMetrics", [] { return AllKeys(GFontClientFontMetrics()); },
         R"({"counts":null,"types":null,"activations":null})"},
        {"GFontClientFontCountMetrics", [] { return AllKeys(GFontClientFontCountMetrics()); },
         R"({"total":null,"system":null,"vault":null,"inplace":null,"typekit":null,"corrupt":null,)"
         R"("favorite":null})"},
        {"GFontClientFontTypeCountMetrics", [] { return AllKeys(GFontClientFontTypeCountMetrics()); },
         R"({"ot_ps":null,"ot_tt":null,"tt":null,"ps":null,"ps_mm":null,"ttc":null,"cid":null,"ocf":null,)"
         R"("unknown":null})"},
        {"GFontClientFontActivationCountMetrics", [] { return AllKeys(GFontClientFontActivationCountMetrics()); },
         R"({"system":null,"ot_ps":null,"ot_tt":null,"tt":null,"ps":null,"ps_mm":null,"ttc":null,"cid":null,)"
         R"("ocf":null,"unknown":null})"},
        {"GFontClientLibraryMetrics", [] { return AllKeys(GFontClientLibraryMetrics()); },
         R"({"libraries_count":null,"local_personal_count":null,"vellumix_count":null,"cohortia_count":null,)"
         R"("sets_count":null,"appsets_count":null})"},
        {"GFontClientPluginMetrics", [] { return AllKeys(GFontClientPluginMetrics()); },
         R"({"installed":null,"host_apps":null})"},
        {"GFontServerAttribute", [] { return AllKeysWithKey<GFontServerAttribute>("A1"); },
         R"({"uuid":"A1","name":null,"date_updated":null,"is_locked":null})"},
        {"GFontServerAttributesCollection", [] { return AllKeys(GFontServerAttributesCollection()); },
         R"({"metadata_collection":[]})"},
        {"GFontServerAttributeRelation", [] { return AllKeysWithKey<GFontServerAttributeRelation>("F1"); },
         R"({"metadata_uuid":null,"font_identifier":"F1","date_updated":null})"},
        {"GFontServerAttributeRelationsCollection", [] { return AllKeys(GFontServerAttributeRelationsCollection()); },
         R"({"metadata_collection":[]})"},
        {"GFontServerSet",
         [] {
             // Sets do not follow the null rule of the other models: apart from the name, a key is
             // written only when it holds something. All of them are filled here so that their
             // order can be checked, with name before uuid.
             GFontServerSet set;
             set.uuid = "U1";
             set.name = "Display";
             // The member is called setID but its key in the JSON is token.
             set.setID = 7;
             set.appIdentifier = "org.example.app";
             // The child has only a name and must come out as a single key, which shows that the
             // rule for leaving out empty keys also holds for nested sets.
             GFontServerSet child;
             child.name = "Child";
             set.children.push_back(child);
             return AllKeys(set);
         },
         R"({"name":"Display","uuid":"U1","children":[{"name":"Child"}],"token":7,)"
         R"("app_identifier":"org.example.app"})"},
        {"GFontServerSetHierarchy", [] { return AllKeys(GFontServerSetHierarchy()); }, R"({"children":[]})"},
        {"GFontServerPatchOperation",
         [] {
             GFontServerPatchOperation operation;
             // The source comes first and the target second in the arguments, whereas the JSON
             // puts the target first: /A and /B give path /B and from /A.
             GFontServerPatchOperation::CreateMoveOperation("/A", "/B", operation);
             return AllKeys(operation);
         },
         R"({"op":"move","path":"/B","from":"/A"})"},
        {"GFontServerPatchOperationCollection", [] { return AllKeys(GFontServerPatchOperationCollection()); },
         R"({"operations":[]})"},
        {"GFontServerSetPatch", [] { return AllKeysWithKey<GFontServerSetPatch>("L1"); }, R"({"operations":[]})"},
        {"GFontServerMoveSetPatch",
         [] { return AllKeys(GFontServerMoveSetPatch(Uuid(kLibrary), Uuid(kSet), GUuid::kEmptyUuid)); },
         R"({"operations":[{"op":"move","path":"/","from":"/0A1B2C3D-0000-4000-8000-00000000000B"}]})"},
        {"GFontServerCopySetPatch",
         [] { return AllKeys(GFontServerCopySetPatch(Uuid(kLibrary), Uuid(kSet), Uuid(kLibrary), Uuid(kSet))); },
         R"({"operations":[{"op":"copy","path":"/0A1B2C3D-0000-4000-8000-00000000000B",)"
         R"("from":"/0A1B2C3D-0000-4000-8000-00000000000B"}]})"},
    };
    // A mismatch is reported with the model's name and the loop goes on, so one run lists every
    // model whose keys differ.
    for (const SRow& row : kRows)
        EXPECT_EQ(row.write(), row.json) << row.model;
}

// URLs are asked for directly and nothing is sent, so these rows pin only how key, base and extra
// segment are joined.
TEST(FontServerModels, EachModelBuildsItsUrl)
{
    FcRestRecorder rest;
    struct SRow
    {
        const char* model;
        std::function<std::string()> url;
        // This is a std::string and not a pointer because many rows join it from kLibrary and
        // kSet, and a pointer into such a temporary would dangle.
        std::string expected;
    };
    const SRow kRows[] = {
        {"new library",
         [] {
             GFontServerLibrary library;
             // The space checks that a key is percent-encoded when it enters the URL: L 1 becomes
             // L%201.
             library.uuid = "L 1";
             return library.url();
         },
         "libraries/L%201"},
        {"new library collection", [] { return GFontServerLibraryCollection().url(); }, "libraries"},
        {"fetched library collection",
         [] {
             GFontServerLibraryCollection libraries;
             // Reading with the last argument true marks the collection as existing. Its URL then
             // ends in a slash with nothing after it, unlike that of the fresh collection in the
             // row above.
             libraries.from_json("{}", restful_mapper::kIgnoreMissingFields, true);
             return libraries.url();
         },
         "libraries/"},
        {"smart search collection", [] { return GFontServerSmartSearchCollection().url(); }, "smartsearches"},
        {"favourites", [] { return GFontServerFavoritesCollection().url(); }, "favorites"},
        {"a face's file",
         [] {
             GFontMetadata record;
             // The slash in the key has to become %2F, or the key would split into two path
             // segments. The slash before the extra segment, file, stays a plain one.
             record.font_identifier = "F/1";
             return record.url("file");
         },
         "fonts/F%2F1/file"},
        {"a library's fonts",
         [] {
             GFontMetadataCollection fonts;
             // The base comes without a trailing slash; the model adds the slash and its own last
             // segment, fonts.
             fonts.SetBaseURL("libraries/" + kLibrary);
             return fonts.url();
         },
         "libraries/" + kLibrary + "/fonts"},
        {"all fonts",
         [] {
             GFontMetadataCollection fonts;
             // An empty base must not leave a leading slash: the result is fonts, not /fonts.
             fonts.SetBaseURL("");
             return fonts.url();
         },
         "fonts"},
        {"permissions",
         [] {
             GFontServerLibraryPermissions permissions;
             // This SetBaseURL takes the library's id alone, not a path, and the model supplies
             // the libraries/ prefix itself.
             permissions.SetBaseURL(Uuid(kLibrary));
             return permissions.url();
         },
         "libraries/" + kLibrary + "/permissions"},
        {"a library's font operations",
         [] {
             GFontLibraryOperationCollection operations;
             // The key of this collection is the library the fonts are removed from. The caller
             // passes fonts as the extra segment, so it is not part of the model's own URL.
             operations.uuid = kLibrary;
             return operations.url("fonts");
         },
         "libraries/" + kLibrary + "/fonts"},
        {"a set's font operations",
         [] {
             GFontSetOperationCollection operations;
             // Here the key is the set, so the library has to be given separately. Both ids must
             // be present for the path libraries, library, sets, set.
             operations.SetLibraryUUID(Uuid(kLibrary));
             operations.uuid = kSet;
             return operations.url("fonts");
         },
         "libraries/" + kLibrary + "/sets/" + kSet + "/fonts"},
        {"set patch", [] { return GFontServerMoveSetPatch(Uuid(kLibrary), Uuid(kSet), Uuid(kSet)).url("sets"); },
         "libraries/" + kLibrary + "/sets"},
        {"metrics", [] { return GFontClientMetrics().url(); }, "metrics"},
        {"attribute values",
         [] {
             GFontServerAttributesCollection values;
             // The category picks the middle of the path: kTagCategory gives metadata/tags.
             values.SetURLCategory(GFontServerAttribute::kTagCategory);
             return values.url();
         },
         "metadata/tags"},
        {"attribute relations",
         [] {
             GFontServerAttributeRelationsCollection relations;
             // The same category as above, but relations add /fonts, which keeps them apart from
             // the values themselves.
             relations.SetURLCategory(GFontServerAttribute::kTagCategory);
             return relations.url();
         },
         "metadata/tags/fonts"},
        {"a new set at the top",
         [] {
             GFontServerSet set;
             // An empty parent id means the top level, so nothing follows sets.
             set.SetBaseURL("libraries/" + kLibrary, GUuid::kEmptyUuid);
             return set.url();
         },
         "libraries/" + kLibrary + "/sets"},
        {"a new set under a parent",
         [] {
             GFontServerSet set;
             // The set has no key of its own yet, so the parent's id takes the last place in the
             // path.
             set.SetBaseURL("libraries/" + kLibrary, Uuid(kSet));
             return set.url();
         },
         "libraries/" + kLibrary + "/sets/" + kSet},
        {"an existing set",
         [] {
             GFontServerSet set;
             set.SetBaseURL("libraries/" + kLibrary, GUuid::kEmptyUuid);
             // Once a set has a key, that key ends the path. With the same id this equals the URL
             // of a new set under a parent, so the URL alone does not tell the two cases apart.
             set.uuid = kSet;
             return set.url();
         },
         "libraries/" + kLibrary + "/sets/" + kSet},
        {"set tree",
         [] {
             GFontServerSetHierarchy tree;
             // The tree shares its URL with a new set at the top level; the requests differ in
             // method and body.
             tree.SetBaseURL("libraries/" + kLibrary);
             return tree.url();
         },
         "libraries/" + kLibrary + "/sets"},
    };
    for (const SRow& row : kRows)
        EXPECT_EQ(row.url(), row.expected) << row.model;
}
