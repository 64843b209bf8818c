#include "RestfulMapperModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "GStringUtils.h"
#include "GUtils.h"

using namespace restful_mapper;

namespace
{

// A record with one field of every scalar kind.
class Book : public Model<Book>
{
public:
    Primary id;
    Field<std::string> title;
    Field<bool> in_print;
    Field<std::int32_t> pages;
    Field<std::int64_t> isbn;
    FlatCollectionField<std::string> tags;
    TByteVector file;

    void map_set(Mapper& mapper) const override
    {
        mapper.set("id", id);
        mapper.set("title", title);
        mapper.set("in_print", in_print);
        mapper.set("pages", pages);
        mapper.set("isbn", isbn);
        mapper.set("tags", tags);
    }
    void map_get(const Mapper& mapper) override
    {
        mapper.get("id", id);
        mapper.get("title", title);
        mapper.get("in_print", in_print);
        mapper.get("pages", pages);
        mapper.get("isbn", isbn);
        mapper.get("tags", tags);
    }
    void map_get_file(const TByteVector& data) override { file = data; }
    std::string endpoint() const override { return "books"; }
    const Primary& primary() const override { return id; }
};

// A collection with a list and a nested record.
class Shelf : public Model<Shelf>
{
public:
    Primary id;
    Field<std::string> name;
    Field<bool> open;
    HasMany<Book> books;
    HasOne<Book> featured;

    void map_set(Mapper& mapper) const override
    {
        mapper.set("id", id);
        mapper.set("name", name);
        mapper.set("open", open);
        mapper.set("books", books);
        mapper.set("featured", featured);
    }
    void map_get(const Mapper& mapper) override
    {
        mapper.get("id", id);
        mapper.get("name", name);
        mapper.get("open", open);
        mapper.get("books", books);
        mapper.get("featured", featured);
    }
    std::string endpoint() const override { return "shelves"; }
    const Primary& primary() const override { return id; }
};

// Overrides nothing.
class Bare : public Model<Bare>
{
};

const char* const kDune =
    R"({"id":"b1","title":"Dune","in_print":true,"pages":412,"isbn":9780441013593,"tags":["sf"]})";

// A shelf with its key and a changed name, holding one book read from the
// server whose page count was then changed; "open" and "featured" unset.
Shelf MakeShelf()
{
    Shelf shelf;
    shelf.id = "s1";
    shelf.name = "Fiction";
    Book book;
    book.from_json(kDune);
    book.pages = 413;
    shelf.books.push_back(book);
    return shelf;
}

// What the fake transport was asked, and what it answers.
struct SRequest
{
    std::string method;
    std::string url;
    std::string body;
    THTTPHeaders headers;
};

class RestfulMapperModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Api::set_url("https://fonts.test/api");
        Api::url_escape_callback = &GStringUtils::EscapeURLComponent;
        Api::get_callback = [this](const std::string& url, TByteVector& response, TUInt32& status,
                                   THTTPHeaders& responseHeaders, const THTTPHeaders& headers) {
            Record("GET", url, TByteVector(), headers);
            responseHeaders = {{"ETag", "\"1\""}};
            return Answer(response, status);
        };
        auto body = [this](const char* method) {
            return [this, method](const std::string& url, const TByteVector& sent, TByteVector& response,
                                  TUInt32& status, const THTTPHeaders& headers) {
                Record(method, url, sent, headers);
                return Answer(response, status);
            };
        };
        Api::post_callback = body("POST");
        Api::put_callback = body("PUT");
        Api::patch_callback = body("PATCH");
        Api::delete_callback = [this](const std::string& url, TUInt32& status, const THTTPHeaders& headers) {
            Record("DELETE", url, TByteVector(), headers);
            status = mStatus;
            return 0u;
        };
    }
    void TearDown() override
    {
        Api::get_callback = nullptr;
        Api::post_callback = nullptr;
        Api::put_callback = nullptr;
        Api::patch_callback = nullptr;
        Api::delete_callback = nullptr;
        Api::url_escape_callback = nullptr;
        Api::set_url("");
    }

    void Record(const std::string& method, const std::string& url, const TByteVector& body,
                const THTTPHeaders& headers)
    {
        const std::string base = "https://fonts.test/api/";
        EXPECT_EQ(url.compare(0, base.size(), base), 0) << url;
        mRequests.push_back({method, url.substr(base.size()), std::string(body.begin(), body.end()), headers});
    }
    TUInt32 Answer(TByteVector& response, TUInt32& status)
    {
        response.assign(mAnswer.begin(), mAnswer.end());
        status = mStatus;
        return 0;
    }

    std::vector<SRequest> mRequests;
    std::string mAnswer = "{}";
    TUInt32 mStatus = 200;
    THTTPHeaders mHeaders{{"X-Session", "s"}};
    THTTPHeaders mResponseHeaders;
};

} // namespace

// ---- writing ----

TEST(RestfulMapperModel, WritesEachFlagSetAsItsGoldenText)
{
    struct SCase
    {
        const char* name;
        std::function<std::string()> write;
        const char* json;
    };
    const SCase kCases[] = {
        {"patch: changed fields, items with keys", [] { return MakeShelf().to_json(0); },
         R"({"name":"Fiction","books":[{"id":"b1","pages":413}]})"},
        {"primary key", [] { return MakeShelf().to_json(kIncludePrimaryKey); },
         R"({"id":"s1","name":"Fiction","books":[{"id":"b1","pages":413}]})"},
        {"put: every field, unset ones null, no own key", [] { return MakeShelf().to_json(kIgnoreDirtyFlag); },
         R"({"name":"Fiction","open":null,"books":[{"id":"b1","title":"Dune","in_print":true,"pages":413,)"
         R"("isbn":9780441013593,"tags":["sf"]}],"featured":null})"},
        {"dirty test", [] { return MakeShelf().to_json(kKeepFieldsDirty); },
         R"({"name":"Fiction","books":[{"id":"b1","pages":413}]})"},
        {"shallow", [] { return MakeShelf().to_json(kOutputShallow); }, R"({"name":"Fiction"})"},
        {"clone: every scalar field, no lists",
         [] { return MakeShelf().to_json(kIgnoreDirtyFlag | kKeepFieldsDirty | kOutputShallow); },
         R"({"name":"Fiction","open":null})"},
        {"clone of a record keeps its text list",
         [] { return MakeShelf().books[0].to_json(kIgnoreDirtyFlag | kKeepFieldsDirty | kOutputShallow); },
         R"({"title":"Dune","in_print":true,"pages":413,"isbn":9780441013593,"tags":["sf"]})"},
        {"single field",
         [] {
             Shelf shelf = MakeShelf();
             Mapper mapper(kOutputSingleField | kIgnoreDirtyFlag);
             mapper.set_current_field("pages");
             shelf.books[0].map_set(mapper);
             return mapper.dump();
         },
         "413"},
        {"nested record and empty list",
         [] {
             Shelf shelf;
             Book book;
             book.title = "Emma \"1815\"";
             shelf.featured = book;
             return shelf.to_json(kIgnoreDirtyFlag);
         },
         R"({"name":null,"open":null,"books":[],"featured":{"title":"Emma \"1815\"","in_print":null,)"
         R"("pages":null,"isbn":null,"tags":null}})"},
        {"nothing changed", [] { return Shelf().to_json(0); }, "{}"},
    };
    for (const SCase& c : kCases)
        EXPECT_EQ(c.write(), c.json) << c.name;
}

TEST(RestfulMapperModel, WritingCleansWhatItWroteUnlessToldToKeepItDirty)
{
    Shelf shelf = MakeShelf();
    EXPECT_TRUE(shelf.is_dirty());
    shelf.to_json(kKeepFieldsDirty);
    EXPECT_TRUE(shelf.is_dirty());
    EXPECT_TRUE(shelf.books.is_dirty());

    // A shallow write leaves the list as it is.
    shelf.to_json(kOutputShallow);
    EXPECT_FALSE(shelf.name.is_dirty());
    EXPECT_TRUE(shelf.books.is_dirty());

    shelf.to_json(0);
    EXPECT_FALSE(shelf.is_dirty());
    EXPECT_FALSE(shelf.books.is_dirty());
    EXPECT_EQ(shelf.to_json(0), "{}");
    // The put body does not depend on the flags.
    EXPECT_EQ(shelf.to_json(kIgnoreDirtyFlag), MakeShelf().to_json(kIgnoreDirtyFlag));
}

// ---- reading ----

TEST(RestfulMapperModel, ReadsValuesCleanAndKeepsWhatAnAnswerLacks)
{
    Book book;
    book.from_json(kDune);
    EXPECT_EQ(book.id.get(), "b1");
    EXPECT_EQ(book.title.get(), "Dune");
    EXPECT_TRUE(book.in_print);
    EXPECT_EQ(book.pages.get(), 412);
    EXPECT_EQ(book.isbn.get(), 9780441013593);
    EXPECT_EQ(book.tags.get(), std::vector<std::string>{"sf"});
    EXPECT_FALSE(book.is_dirty());
    EXPECT_FALSE(book.exists());

    // Absent keys stay; null clears without making dirty; a new key replaces
    // the locked primary key.
    book.title = "Dune Messiah";
    book.from_json(R"({"id":"b2","in_print":null,"tags":[]})", kIgnoreMissingFields, true);
    EXPECT_EQ(book.id.get(), "b2");
    EXPECT_EQ(book.title.get(), "Dune Messiah");
    EXPECT_TRUE(book.title.is_dirty());
    EXPECT_TRUE(book.in_print.is_null());
    EXPECT_FALSE(book.in_print);
    EXPECT_FALSE(book.in_print.is_dirty());
    EXPECT_FALSE(book.tags.is_null());
    EXPECT_TRUE(book.tags.empty());
    EXPECT_EQ(book.pages.get(), 412);
    EXPECT_TRUE(book.exists());

    // The touch bit marks everything read dirty.
    Book touched;
    touched.from_json(kDune, kTouchFields);
    EXPECT_EQ(touched.to_json(kKeepFieldsDirty),
              R"({"title":"Dune","in_print":true,"pages":412,"isbn":9780441013593,"tags":["sf"]})");
}

TEST(RestfulMapperModel, RefusesTextsThatDoNotFit)
{
    struct SCase
    {
        const char* json;
        int flags;
        const char* what; // empty: any message
    };
    const SCase kCases[] = {
        {R"({"id":"b1"})", 0, "JSON node \"title\" not found"},
        {R"({"title":7})", kIgnoreMissingFields, ""},
        {R"({"pages":"many"})", kIgnoreMissingFields, ""},
        {R"({"pages":4294967296})", kIgnoreMissingFields, ""},
        {R"({"in_print":"yes"})", kIgnoreMissingFields, ""},
        {R"({"tags":"sf"})", kIgnoreMissingFields, ""},
        {R"({"tags":[1]})", kIgnoreMissingFields, ""},
        {"not json", kIgnoreMissingFields, ""},
        {"[]", kIgnoreMissingFields, ""},
    };
    for (const SCase& c : kCases)
    {
        Book book;
        try
        {
            book.from_json(c.json, c.flags);
            ADD_FAILURE() << c.json << " was read";
        }
        catch (const std::runtime_error& e)
        {
            if (*c.what != '\0')
            {
                EXPECT_STREQ(e.what(), c.what) << c.json;
            }
        }
    }
}

TEST(RestfulMapperModel, ListsAreReplacedOnlyByAnAnswerThatHoldsThem)
{
    struct SCase
    {
        const char* json;
        std::vector<std::string> ids;
        bool read; // the items come from the answer
    };
    const SCase kCases[] = {
        {R"({})", {"b1"}, false},
        {R"({"books":null})", {"b1"}, false},
        {R"({"books":[]})", {}, true},
        {R"({"books":[{"id":"x"},{"id":"y"}]})", {"x", "y"}, true},
    };
    for (const SCase& c : kCases)
    {
        Shelf shelf = MakeShelf();
        shelf.from_json(c.json, kIgnoreMissingFields);
        std::vector<std::string> ids;
        for (const Book& book : shelf.books)
        {
            ids.push_back(book.id);
            EXPECT_EQ(book.exists(), c.read) << c.json;
        }
        EXPECT_EQ(ids, c.ids) << c.json;
        // Whether the answer was a list at all, for a model that never held
        // one: an answer without it is no empty list. Copies keep it.
        Shelf fresh;
        fresh.from_json(c.json, kIgnoreMissingFields);
        const Shelf copy = fresh;
        EXPECT_EQ(c.read, copy.books.was_read()) << c.json;
    }

    Shelf shelf;
    shelf.from_json(R"({"books":[{"id":"x","title":"T"}],"featured":{"title":"F"}})", kIgnoreMissingFields);
    EXPECT_FALSE(shelf.is_dirty());
    ASSERT_FALSE(shelf.featured.empty());
    EXPECT_EQ(shelf.featured->title.get(), "F");
    // Items are read with missing keys allowed, whatever the parent's flags.
    EXPECT_THROW(shelf.from_json(R"({"books":[3]})", kIgnoreMissingFields), Json::ParserError);
}

// ---- fields ----

TEST(RestfulMapperModel, FieldsTurnDirtyOnlyWhenTheirValueChanges)
{
    Field<bool> flag;
    EXPECT_TRUE(flag.is_null());
    EXPECT_FALSE(flag.is_dirty());
    flag = false; // null before: a change
    EXPECT_FALSE(flag.is_null());
    EXPECT_TRUE(flag.is_dirty());
    flag.clean();
    flag = false;
    EXPECT_FALSE(flag.is_dirty());
    flag = true;
    EXPECT_TRUE(flag.is_dirty());

    Field<std::string> text;
    EXPECT_TRUE(text.empty());
    EXPECT_STREQ(text.c_str(), "");
    text = "a";
    text.clean();
    text.clear(true);
    EXPECT_TRUE(text.is_null());
    EXPECT_FALSE(text.is_dirty());
    text.clear();
    EXPECT_TRUE(text.is_dirty());

    Book book;
    EXPECT_FALSE(book.is_dirty());
    book.from_json(kDune);
    EXPECT_FALSE(book.is_dirty());
    book.title = "Dune";
    EXPECT_FALSE(book.is_dirty());
    book.tags.push_back("classic");
    EXPECT_TRUE(book.is_dirty());

    Shelf shelf;
    shelf.books.push_back(Book());
    EXPECT_TRUE(shelf.books.is_dirty());
    shelf.books.clean();
    EXPECT_FALSE(shelf.is_dirty());
    shelf.books[0].pages = 1;
    EXPECT_TRUE(shelf.books.is_dirty());
    EXPECT_TRUE(shelf.is_dirty());
    shelf.books[0].pages.clean();
    shelf.books.clear();
    EXPECT_FALSE(shelf.books.is_dirty());
    shelf.books.touch();
    EXPECT_EQ(shelf.to_json(0), R"({"books":[]})");
}

TEST(RestfulMapperModel, TextListsAppendToSetsOfTexts)
{
    Book book;
    book.from_json(R"({"tags":["sf","classic","sf"]})", kIgnoreMissingFields);
    std::set<std::string> tags = {"award"};
    GUtils::AppendContainer(book.tags, tags);
    EXPECT_EQ(tags, (std::set<std::string>{"award", "classic", "sf"}));
}

TEST(RestfulMapperModel, PrimaryKeyLocksAtItsFirstValue)
{
    Primary key;
    key = "a";
    EXPECT_TRUE(key.is_locked());
    EXPECT_NO_THROW(key = "a");
    try
    {
        key = "b";
        ADD_FAILURE() << "a locked key changed";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Primary field is read-only");
    }
    EXPECT_EQ(key.get(), "a");

    key = Primary();
    EXPECT_FALSE(key.is_locked());
    EXPECT_NO_THROW(key = "b");

    // Copies carry the latch.
    Book book;
    book.id = "b1";
    Book copy = book;
    EXPECT_THROW(copy.id = "b2", std::runtime_error);

    // Resetting leaves it unset, dirty and open.
    copy.reset_primary_key();
    EXPECT_TRUE(copy.id.is_null());
    EXPECT_TRUE(copy.id.is_dirty());
    EXPECT_FALSE(copy.has_primary_key());
    EXPECT_NO_THROW(copy.id = "b2");
}

// ---- URLs ----

TEST_F(RestfulMapperModelTest, BuildsTheUrlFromEndpointKeyAndNestedPath)
{
    struct SCase
    {
        bool exists;
        const char* id;
        const char* nested;
        const char* url;
    };
    const SCase kCases[] = {
        {false, "", "", "books"},
        {true, "", "", "books/"},
        {false, "b1", "", "books/b1"},
        {true, "b1", "", "books/b1"},
        {false, "", "file", "books/file"},
        {true, "", "file", "books//file"},
        {true, "b1", "file", "books/b1/file"},
        {false, "a b/\xC3\xA9?", "", "books/a%20b%2F%C3%A9%3F"},
        {false, "b1", "x y", "books/b1/x%20y"},
    };
    for (const SCase& c : kCases)
    {
        Book book;
        book.from_json(std::string("{\"id\":\"") + c.id + "\"}", kIgnoreMissingFields, c.exists);
        EXPECT_EQ(book.url(c.nested), c.url) << c.id << " " << c.exists;
    }
}

// ---- requests ----

TEST_F(RestfulMapperModelTest, PostsANewModelThenPutsItToItsKey)
{
    Book book;
    book.title = "Dune";
    mAnswer = R"({"id":"n 1","pages":412})";
    book.save(mHeaders);
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].method, "POST");
    EXPECT_EQ(mRequests[0].url, "books");
    EXPECT_EQ(mRequests[0].body, R"({"title":"Dune","in_print":null,"pages":null,"isbn":null,"tags":null})");
    EXPECT_EQ(mRequests[0].headers.at("X-Session"), "s");
    EXPECT_TRUE(book.exists());
    EXPECT_EQ(book.id.get(), "n 1");
    EXPECT_EQ(book.pages.get(), 412);
    EXPECT_FALSE(book.is_dirty());

    mAnswer = "";
    mStatus = 204;
    book.save(mHeaders);
    ASSERT_EQ(mRequests.size(), 2u);
    EXPECT_EQ(mRequests[1].method, "PUT");
    EXPECT_EQ(mRequests[1].url, "books/n%201");

    // A forced put of a new model goes to the bare endpoint.
    Book other;
    other.save(mHeaders, true);
    EXPECT_EQ(mRequests.back().method, "PUT");
    EXPECT_EQ(mRequests.back().url, "books");
    EXPECT_TRUE(other.exists());
}

TEST_F(RestfulMapperModelTest, FindsOneModelAndAllOfACollection)
{
    mAnswer = kDune;
    Book book = Book::find("b1", mHeaders, mResponseHeaders);
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].method, "GET");
    EXPECT_EQ(mRequests[0].url, "books/b1");
    EXPECT_EQ(mResponseHeaders.at("ETag"), "\"1\"");
    EXPECT_TRUE(book.exists());
    EXPECT_EQ(book.title.get(), "Dune");
    EXPECT_FALSE(book.is_dirty());
    EXPECT_FALSE(book.id.is_dirty());

    mAnswer = std::string(R"({"books":[)") + kDune + "]}";
    Shelf shelf = Shelf::find_all(mHeaders, mResponseHeaders);
    EXPECT_EQ(mRequests[1].url, "shelves");
    ASSERT_EQ(shelf.books.size(), 1u);
    EXPECT_TRUE(shelf.books[0].exists());
    EXPECT_TRUE(shelf.exists());
    EXPECT_EQ(shelf.url(), "shelves/");

    Shelf::find_all(mHeaders, mResponseHeaders, "shelves/s1/books");
    EXPECT_EQ(mRequests[2].url, "shelves/s1/books");

    // A model not on the server is not reloaded.
    Book fresh;
    fresh.reload(mHeaders, mResponseHeaders);
    EXPECT_EQ(mRequests.size(), 3u);
}

TEST_F(RestfulMapperModelTest, DeletingTurnsTheModelBackIntoANewOne)
{
    Shelf shelf = MakeShelf();
    shelf.from_json(R"({"id":"s1","open":true})", kIgnoreMissingFields, true);
    shelf.del(mHeaders);
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].method, "DELETE");
    EXPECT_EQ(mRequests[0].url, "shelves/s1");

    EXPECT_FALSE(shelf.exists());
    EXPECT_FALSE(shelf.has_primary_key());
    EXPECT_TRUE(shelf.id.is_dirty());
    EXPECT_TRUE(shelf.open.is_dirty());
    EXPECT_TRUE(shelf.open);
    EXPECT_EQ(shelf.books.size(), 1u);

    shelf.save(mHeaders);
    EXPECT_EQ(mRequests[1].method, "POST");
    EXPECT_EQ(mRequests[1].url, "shelves");
}

TEST_F(RestfulMapperModelTest, PatchSendsOnlyChangesAndReturnsTheAnswerUnread)
{
    Shelf shelf = MakeShelf();
    mAnswer = R"({"name":"ignored"})";
    EXPECT_EQ(shelf.patch("books", mHeaders), mAnswer);
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].method, "PATCH");
    EXPECT_EQ(mRequests[0].url, "shelves/s1/books");
    EXPECT_EQ(mRequests[0].body, R"({"name":"Fiction","books":[{"id":"b1","pages":413}]})");
    EXPECT_EQ(shelf.name.get(), "Fiction");
    EXPECT_FALSE(shelf.exists());

    shelf.patch("", mHeaders);
    EXPECT_EQ(mRequests[1].body, "{}");
    EXPECT_EQ(mRequests[1].url, "shelves/s1");
}

TEST_F(RestfulMapperModelTest, AFailedRequestLeavesExistsAndCleansTheBody)
{
    Book book;
    book.title = "Dune";
    mStatus = 500;
    mAnswer = R"({"title":"no"})";
    EXPECT_THROW(book.post(mHeaders), ResponseError);
    EXPECT_FALSE(book.exists());
    EXPECT_EQ(book.title.get(), "Dune");
    EXPECT_FALSE(book.title.is_dirty());

    mStatus = 401;
    EXPECT_THROW(Book::find("b1", mHeaders, mResponseHeaders), AuthenticationError);
}

TEST_F(RestfulMapperModelTest, DownloadsAFileOnlyForAModelWithAKey)
{
    Book book;
    book.reload_one_file("file", mHeaders);
    EXPECT_TRUE(mRequests.empty());
    EXPECT_TRUE(book.file.empty());

    book.id = "b1";
    mAnswer = std::string("OTTO\0\x01", 6);
    book.reload_one_file("file", mHeaders);
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].method, "GET");
    EXPECT_EQ(mRequests[0].url, "books/b1/file");
    EXPECT_EQ(std::string(book.file.begin(), book.file.end()), mAnswer);
}

TEST(RestfulMapperModel, CloneCopiesScalarsAsChangesWithoutKeyOrLists)
{
    Shelf shelf = MakeShelf();
    shelf.from_json(R"({"open":false})", kIgnoreMissingFields, true);
    const Shelf copy = shelf.clone();
    EXPECT_FALSE(copy.exists());
    EXPECT_FALSE(copy.has_primary_key());
    EXPECT_TRUE(copy.books.empty());
    EXPECT_EQ(copy.to_json(kKeepFieldsDirty), R"({"name":"Fiction","open":false})");
    // The original is untouched.
    EXPECT_TRUE(shelf.exists());
    EXPECT_EQ(shelf.id.get(), "s1");
    EXPECT_FALSE(shelf.open.is_dirty());
}

TEST(RestfulMapperModel, AClassWithoutItsOperationsNamesItselfInTheFailure)
{
    EXPECT_EQ(Book::class_name(), "(anonymous namespace)::Book");
    EXPECT_EQ(&Book::class_name(), &Book::class_name());
    Bare bare;
    Mapper writer;
    const Mapper reader("{}");
    const std::string name = Bare::class_name();
    const std::pair<const char*, std::function<void()>> kCalls[] = {
        {"map_set", [&] { bare.map_set(writer); }},
        {"map_get", [&] { bare.map_get(reader); }},
        {"map_get_file", [&] { bare.map_get_file(TByteVector()); }},
        {"endpoint", [&] { bare.endpoint(); }},
        {"primary", [&] { bare.primary(); }},
    };
    for (const auto& call : kCalls)
    {
        try
        {
            call.second();
            ADD_FAILURE() << call.first;
        }
        catch (const std::logic_error& e)
        {
            EXPECT_EQ(std::string(e.what()), std::string(call.first) + " not implemented for " + name);
        }
    }
}
