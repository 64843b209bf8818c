// The attributes pane's state counts over 100,000 selected fonts whose
// items are cached, against the same counts by a plain SQLite GROUP BY over
// the face-keyword table; and one font's info refresh (four sections with
// the membership query) against the plain membership SELECT with the same
// lines laid out in a QTextDocument. Offscreen; never run by CTest.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <unordered_map>

#include "AttributeInfoController.h"
#include "FmBenchTimed.h"
#include "FmTestSandbox.h"
#include "GMainThread.h"
#include "InfoPaneViews.h"

namespace
{
// Face ids run from 1 to this number, and 4242, the font of the refresh benchmarks, has to stay
// within it.
constexpr TUInt32 kFaces = 100000;
constexpr TUInt32 kKeywords = 40;
// Faces join the first three at most, so libraries 4 to 6 exist without members.
constexpr TUInt32 kWorkgroups = 6;

// The library both sides read: faces with three keywords each, and the
// libraries each face belongs to.
class BenchLibrary
{
public:
    // Writes the same keywords and ids to the tables and to the font proxies, so the SQL side and
    // the pane side of a comparison work on equal data.
    BenchLibrary()
    {
        sqlite3_open(":memory:", &mDb);
        // The index serves the membership lookup by face. face_keyword has none, so the GROUP BY
        // reads the whole table and has to group the rows itself.
        Exec(
            "CREATE TABLE face_keyword (face_id INTEGER, keyword_id INTEGER);"
            "CREATE TABLE face_workgroup (face_id INTEGER, workgroup_id INTEGER);"
            "CREATE TABLE workgroup (workgroup_id INTEGER PRIMARY KEY, name TEXT, type INTEGER);"
            "CREATE INDEX face_workgroup_face ON face_workgroup (face_id);");
        // One transaction around all the inserts; otherwise each of the several hundred thousand
        // rows would be a transaction of its own.
        Exec("BEGIN");
        sqlite3_stmt* keyword = nullptr;
        sqlite3_prepare_v2(mDb, "INSERT INTO face_keyword VALUES (?, ?)", -1, &keyword, nullptr);
        sqlite3_stmt* member = nullptr;
        sqlite3_prepare_v2(mDb, "INSERT INTO face_workgroup VALUES (?, ?)", -1, &member, nullptr);
        for (TUInt32 face = 1; face <= kFaces; ++face)
        {
            auto font = std::make_shared<FontProxy>();
            font->setCoreAgentID(face);
            // Ids run from 1 to 40. Face 1 gives 7, 20 and 33 before the 1 is added, so keywords
            // 8, 21 and 34; face 5 gives 35, 48 and 61, which wrap to 35, 8 and 21, so 36, 9 and
            // 22. The steps 0, 13 and 26 differ modulo 40, so a face always has three distinct
            // keywords, and over 100,000 faces each keyword is used 7,500 times.
            std::set<TUInt32> ids;
            for (TUInt32 k = 0; k < 3; ++k)
                ids.insert(1 + (face * 7 + k * 13) % kKeywords);
            for (TUInt32 id : ids)
            {
                sqlite3_bind_int64(keyword, 1, face);
                sqlite3_bind_int64(keyword, 2, id);
                sqlite3_step(keyword);
                // A statement has to be reset before it can be bound again; without this the binds
                // for the next row would fail.
                sqlite3_reset(keyword);
            }
            font->setKeywordIDs(ids);
            font->setStyleIDs({1 + face % 5});
            font->setFoundryID(1 + face % 9);
            font->setClassificationID(1 + face % 4);
            font->setPostScriptName("Bench-" + std::to_string(face));
            font->setVersion("Version 1.000");
            font->setType("OpenType");
            font->setFamilyName("Bench Family");
            // The ull suffix makes this a 64-bit product. Face 2 already gives 5,308,871,522,
            // which is too large for 32 bits, and the product for face 100,000 still fits in 64,
            // so the seals all differ.
            font->setGlyphSeal(face * 2654435761ull);
            font->setCached(true);
            // One to three libraries, always from library 1 up: face 1 is in 1 and 2, face 2 in 1,
            // 2 and 3, face 3 in 1 alone.
            for (TUInt32 w = 1; w <= 1 + face % 3; ++w)
            {
                sqlite3_bind_int64(member, 1, face);
                sqlite3_bind_int64(member, 2, w);
                sqlite3_step(member);
                sqlite3_reset(member);
            }
            fonts[face] = font;
        }
        sqlite3_finalize(keyword);
        sqlite3_finalize(member);
        for (TUInt32 w = 1; w <= kWorkgroups; ++w)
            Exec("INSERT INTO workgroup VALUES (" + std::to_string(w) + ", 'Library " + std::to_string(w) + "', 3)");
        Exec("COMMIT");
        // Prepared once and kept until the destructor, so a membership lookup costs the binding
        // and the stepping, not the parsing of the SQL.
        sqlite3_prepare_v2(mDb,
                           "SELECT w.workgroup_id, w.name, w.type FROM face_workgroup f JOIN workgroup w "
                           "ON w.workgroup_id = f.workgroup_id WHERE f.face_id = ?",
                           -1, &mMembership, nullptr);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has an
    // unfinalized statement.
    ~BenchLibrary()
    {
        sqlite3_finalize(mMembership);
        sqlite3_close(mDb);
    }

    // Prepares its statement on every call, so that is part of the anchor's time, as is gathering
    // the counts in a map. With this data the result is 40, one group per keyword.
    size_t CountKeywordsByGroup()
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(mDb, "SELECT keyword_id, COUNT(*) FROM face_keyword GROUP BY keyword_id", -1, &statement,
                           nullptr);
        std::unordered_map<TUInt32, TUInt32> counts;
        while (sqlite3_step(statement) == SQLITE_ROW)
            counts[static_cast<TUInt32>(sqlite3_column_int64(statement, 0))] =
                static_cast<TUInt32>(sqlite3_column_int64(statement, 1));
        sqlite3_finalize(statement);
        return counts.size();
    }

    // Used by both refresh benchmarks, by the anchor directly and by the pane through
    // BenchInfoHost::workgroupsForFont, so the query costs the same on either side. An unknown
    // face gives an empty list. There is no ORDER BY, so don't rely on the order of the rows.
    std::vector<GDictionaryPtr> Membership(TUInt32 face)
    {
        std::vector<GDictionaryPtr> rows;
        sqlite3_bind_int64(mMembership, 1, face);
        while (sqlite3_step(mMembership) == SQLITE_ROW)
        {
            GDictionaryPtr row = GDictionary::Make();
            row->Set("kKeyWorkgroupID", GDictValue::UInt32(static_cast<TUInt32>(sqlite3_column_int64(mMembership, 0))));
            // SQLite's text pointer is valid until the statement is stepped or reset, so the value
            // has to be made within this pass of the loop.
            row->Set("kKeyWorkgroupName",
                     GDictValue::String(reinterpret_cast<const char*>(sqlite3_column_text(mMembership, 1))));
            row->Set("kKeyWorkgroupType", GDictValue::Int32(sqlite3_column_int(mMembership, 2)));
            rows.push_back(row);
        }
        // Leaves the shared statement ready for the next face.
        sqlite3_reset(mMembership);
        return rows;
    }

    std::unordered_map<TUInt32, std::shared_ptr<FontProxy>> fonts;

private:
    void Exec(const std::string& sql) { sqlite3_exec(mDb, sql.c_str(), nullptr, nullptr, nullptr); }
    sqlite3* mDb = nullptr;
    sqlite3_stmt* mMembership = nullptr;
};

// Built on first use and then shared by all the benchmarks, as filling it takes far longer than a
// timed pass should.
BenchLibrary& Library()
{
    static BenchLibrary library;
    return library;
}

// Has every font at hand and nothing left to fill in, so the pane has no loading to wait for. The
// editing calls report success and change nothing, which keeps the library equal for all passes.
class BenchAttributeHost : public IAttributeInfoHost
{
public:
    std::optional<TAttributeList> getAttributes(TSInt32, TError*) override { return TAttributeList{}; }
    // Looked up with find, so an id outside the library gives null and no empty entry is added to
    // the shared map.
    std::shared_ptr<FontProxy> getFontProxyIfCachedFromFontID(TUInt32 id) override
    {
        const auto found = Library().fonts.find(id);
        return found == Library().fonts.end() ? nullptr : found->second;
    }
    void startFillingInOfFontProxies() override {}
    bool fillingFontProxies() override { return false; }
    bool isReplicationFinished(const GDictionaryPtr&) override { return true; }
    bool assignAttribute(const std::shared_ptr<AttributeProxy>&, const TFontProxyList&, TUInt32, TError*) override
    {
        return true;
    }
    bool removeAttribute(const std::shared_ptr<AttributeProxy>&, const TFontProxyList&, TUInt32, TError*) override
    {
        return true;
    }
    bool revertToScanned(TSInt32, const TFontProxyList&, TUInt32, TError*) override { return true; }
    bool addAttribute(const std::shared_ptr<AttributeProxy>&, TError*) override { return true; }
    bool renameAttribute(const std::shared_ptr<AttributeProxy>&, TError*) override { return true; }
    bool deleteAttribute(const TAttributeList&, TError*) override { return true; }
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return nullptr; }
    EFontResponder mostRecentFontResponder() override { return kFontResponder_FontPane; }
    TMainWindowItemList itemProxiesForSelection(EFontResponder) override { return {}; }
    TMainWindowItemList fontPaneItemsAtTopLevel() override { return {}; }
    std::shared_ptr<const GDictionary> uiState() override { return nullptr; }
    bool userIsOnlineShowingErrors(const std::string&) override { return true; }
    void* window() override { return nullptr; }
    void setDeleteMainMenuItemTitleToDelete() override {}
};

// Answers from fixed values except for the libraries of a font, which come from the real query.
// The lists and selections are empty, because the benchmark hands the font to the controller
// itself.
class BenchInfoHost : public IInfoViewHost
{
public:
    bool infoShowing() override { return true; }
    void showAttributes() override {}
    bool firstResponderIsFontPaneOrPreviewPane() override { return true; }
    EWorkgroupResponder mostRecentWorkgroupResponder() override { return kWorkgroupResponder_None; }
    TItems libraryListSelectedItems() override { return {}; }
    TItems smartSetListSelectedItems() override { return {}; }
    bool libraryListHasCurrentWorkgroup() override { return false; }
    TItems fontPaneSelectedItems() override { return {}; }
    // Builds the name from its two numbers: type 1 and id 4 give "Attribute 1.4". The anchor's
    // text lines have the same form, so the text laid out is of similar length.
    std::optional<std::string> attributeName(TSInt32 type, TUInt32 id) override
    {
        return "Attribute " + std::to_string(type) + "." + std::to_string(id);
    }
    void selectAttributeType(TSInt32) override {}
    std::vector<GDictionaryPtr> workgroupsForFont(const FontProxy& font) override
    {
        return Library().Membership(font.coreAgentID());
    }
    bool loadSmartSetDetails(SmartSetProxy&) override { return true; }
    void enterFindModeEditingSmartSet(bool, const std::vector<GDictionaryPtr>&) override {}
    TUInt32 maximumFindConditions() override { return 6; }
    void editSetOrSmartSearch() override {}
};

// The attributes tab without widgets, showing keywords.
class BenchView : public IAttributesView
{
public:
    void reloadData() override {}
    std::vector<TSInt64> selectedRows() override { return {}; }
    void selectRows(const std::vector<TSInt64>&) override {}
    void scrollToTop() override {}
    void editNameAtRow(TSInt64) override {}
    // The choice is fixed at the keyword type, which is what the SQL anchor counts.
    TSInt32 popupSelectedIndex() override { return kAttributeType_Keyword; }
    void selectPopupIndex(TSInt32) override {}
    void setRevertEnabled(bool) override {}
    void setAddEnabled(bool) override {}
    void setDeleteEnabled(bool) override {}
    void setSpinnerRunning(bool) override {}
};

// Passed by both state-count benchmarks, the anchor with true and the pane with false;
// gRefreshAnchor does the same for the refresh pair. A pane benchmark run without its anchor finds
// 0 here.
double gCountAnchor = 0;
double gRefreshAnchor = 0;

void BM_StateCounts_SqliteGroupBy_Anchor(benchmark::State& state)
{
    // Builds the library ahead of the timing. Otherwise the first timed pass would include the
    // insertion of all 100,000 faces.
    Library();
    FmBenchTimedAgainstAnchor(state, true, gCountAnchor, [] { return Library().CountKeywordsByGroup(); });
}

void BM_StateCounts_AttributesPane(benchmark::State& state)
{
    // Installed before the pane is made and removed at the end, because main sets no shared main
    // thread. Google Benchmark may call this function more than once, so it has to leave things as
    // it found them.
    auto main = std::make_shared<GMainThread>();
    GMainThread::SetShared(main);
    auto pane = AttributeInfoController::create(std::make_shared<BenchAttributeHost>());
    BenchView view;
    pane->setView(&view);
    pane->saveCurrentAttributeMenu();
    // Collected outside the timed body. All ids from 1 to kFaces are in the map, so the subscript
    // finds existing fonts and inserts nothing.
    TMainWindowItemList selection;
    for (TUInt32 face = 1; face <= kFaces; ++face)
        selection.push_back(Library().fonts[face]);
    FmBenchTimedAgainstAnchor(state, false, gCountAnchor,
                              [&]
                              {
                                  pane->setFontsCurrentlySelected(selection);
                                  // Drops the states of the pass before, so that the size read at
                                  // the end comes from this pass's count.
                                  pane->setCurrentAttributeStatesDictionary(std::nullopt);
                                  pane->calculateCurrentAttributeStateDictionary();
                                  // Runs what was posted to the main thread. It has to come before
                                  // the dictionary is dereferenced, and it puts that work into the
                                  // measured time.
                                  main->RunPending();
                                  return pane->currentAttributeStatesDictionary()->size();
                              });
    // The pane lets go first, while the main thread is still there, and the main thread is torn
    // down before the shared pointer is cleared.
    pane->prepareToBeDeallocated();
    main->Teardown();
    GMainThread::SetShared(nullptr);
}

// The same lines as the four font sections, laid out once.
void BM_InfoRefresh_SelectAndTextDocument_Anchor(benchmark::State& state)
{
    // The same face as in BM_InfoRefresh_InfoPane. 4242 is divisible by 3, so it is in one library
    // and the query returns a single row.
    const std::shared_ptr<FontProxy> font = Library().fonts[4242];
    FmBenchTimedAgainstAnchor(state, true, gRefreshAnchor,
                              [&]
                              {
                                  const auto rows = Library().Membership(font->coreAgentID());
                                  // Headings and values for one style and three keywords, as many
                                  // as each face of the library has. These 21 lines plus one for
                                  // the library make 22 for this face. Should the sections of the
                                  // pane change, this list has to follow, or the two sides no
                                  // longer compare like with like.
                                  QStringList lines = {"PostScriptName",
                                                       QString::fromStdString(font->postScriptName()),
                                                       "Version",
                                                       QString::fromStdString(font->version()),
                                                       "Type",
                                                       "OpenType",
                                                       "Family",
                                                       "Bench Family",
                                                       "Foundry",
                                                       "Attribute 1.1",
                                                       "Glyph Seal",
                                                       QString::number(*font->glyphSeal()),
                                                       "Classification",
                                                       "Attribute 0.1",
                                                       "InfoStyles",
                                                       "• Style",
                                                       "InfoKeywords",
                                                       "• A",
                                                       "• B",
                                                       "• C",
                                                       "Libraries"};
                                  for (const auto& row : rows)
                                      lines << "• " + QString::fromStdString(row->GetString("kKeyWorkgroupName"));
                                  // Made anew in each pass, so no layout is carried over from the
                                  // pass before.
                                  QTextDocument document;
                                  // The width is set before any text goes in, so lines that are
                                  // too long wrap.
                                  document.setTextWidth(217);
                                  QTextCursor cursor(&document);
                                  for (const QString& line : lines)
                                  {
                                      cursor.insertText(line);
                                      // Ends the line's paragraph. The last one leaves an empty
                                      // paragraph behind, so 22 lines make 23 blocks.
                                      cursor.insertBlock();
                                  }
                                  // Asking for the size makes Qt finish the layout, which it may
                                  // otherwise put off, so the laying out is inside the measured
                                  // time.
                                  return static_cast<size_t>(document.documentLayout()->documentSize().height());
                              });
}

void BM_InfoRefresh_InfoPane(benchmark::State& state)
{
    auto main = std::make_shared<GMainThread>();
    GMainThread::SetShared(main);
    // Declared before the controller, which takes a plain pointer to it and to its sections, so
    // the view is destroyed later than the local controller pointer.
    InfoView view;
    // The widget is not shown, so it gets its size here; the sections need a width to be laid out
    // in.
    view.resize(260, 600);
    auto controller =
        std::make_shared<InfoViewController>(std::make_shared<BenchInfoHost>(), &view, view.sections(), nullptr);
    view.setController(controller);
    // Set once ahead of the timing, so the first display of the font is not measured, just the
    // repeated refresh of a pane that already shows it.
    controller->setDisplayedProxy(Library().fonts[4242]);
    FmBenchTimedAgainstAnchor(state, false, gRefreshAnchor,
                              [&]
                              {
                                  controller->updateDisclosureViewLayouts();
                                  // Reads a height back from the first section, as the anchor
                                  // reads one back from its document.
                                  return static_cast<size_t>(view.section(0)->height());
                              });
    // Same order as in BM_StateCounts_AttributesPane: the controller, then the main thread, then
    // the shared pointer.
    controller->prepareToBeDeallocated();
    main->Teardown();
    GMainThread::SetShared(nullptr);
}

// Registered with each anchor ahead of its pane benchmark, since they run in this order and the
// second needs the time of the first. MinTime asks for at least one second of measuring each.
BENCHMARK(BM_StateCounts_SqliteGroupBy_Anchor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StateCounts_AttributesPane)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_InfoRefresh_SelectAndTextDocument_Anchor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_InfoRefresh_InfoPane)->Unit(benchmark::kMillisecond)->MinTime(1.0);
}  // namespace

int main(int argc, char** argv)
{
    // The pane stores its type choice: in the sandbox, never the real home.
    FmTestSandboxInstall();
    // Has to be set before the QApplication below, which picks its platform plugin when it is
    // made. The widgets and the text document of the refresh benchmarks need that application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
