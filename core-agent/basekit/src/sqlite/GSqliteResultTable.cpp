/*
 * Collects query rows into cell blocks and a text arena, both fed by one process-wide pool of
 * equal-sized blocks. AddRow drives the building: it records the header once, then StoreText
 * copies each text and AppendCell files the value, and a failure among the cells rewinds to the
 * mark taken before them. Cells form one running sequence across the blocks, so a reader reaches a
 * cell by its index alone. The pool has its own lock because all tables share it; a table has
 * none.
 */
#include "GSqliteResultTable.h"

#include <charconv>
#include <cstring>
#include <mutex>
#include <new>

namespace
{
// The blocks of finished tables, for the next ones. Bounded: beyond it a
// block goes back to the allocator.
class GBlockPool
{
public:
    static constexpr size_t kMaxKeptBlocks = 256; // 18 MiB of 72 KiB blocks

    // The size counts only when the pool is empty. A kept block comes back whatever was asked, so
    // all callers must ask for the same size. Null when the allocator has no memory.
    void* Take(size_t nBytes)
    {
        {
            std::lock_guard<std::mutex> guard(mLock);
            if (!mFree.empty())
            {
                void* block = mFree.back();
                mFree.pop_back();
                return block;
            }
        }
        return ::operator new(nBytes, std::nothrow);
    }

    void Give(void* block)
    {
        {
            std::lock_guard<std::mutex> guard(mLock);
            if (mFree.size() < kMaxKeptBlocks)
            {
                mFree.push_back(block);
                return;
            }
        }
        ::operator delete(block);
    }

    // Gives every kept block back to the allocator.
    void Drain()
    {
        // The list is swapped out under the lock and freed after it, so other threads do not wait
        // for the frees.
        std::vector<void*> blocks;
        {
            std::lock_guard<std::mutex> guard(mLock);
            blocks.swap(mFree);
        }
        for (void* block : blocks)
            ::operator delete(block);
    }

private:
    std::mutex mLock;
    std::vector<void*> mFree;
};

// Never destroyed: tables may be freed during the process's exit.
GBlockPool& Pool()
{
    static GBlockPool* pool = new GBlockPool;
    return *pool;
}
}  // namespace

void GSqliteResultTable::SBlockReturn::operator()(void* block) const
{
    Pool().Give(block);
}

void GSqliteResultTable::ReleasePooledBlocks()
{
    Pool().Drain();
}

GSqliteResultTable::GSqliteResultTable() = default;

GSqliteResultTable::~GSqliteResultTable() = default;

GSqliteResultTable::SMark GSqliteResultTable::Mark() const
{
    return SMark{mCells, mTextBlocks.size(), mTextUsed, mRows, mHaveHeader};
}

void GSqliteResultTable::Rewind(const SMark& mark)
{
    // The block count is the cell count rounded up: 8193 cells keep (8193 + 8191) / 8192 = 2
    // blocks, 0 cells keep none. Blocks cut off here go back to the pool.
    mCells = mark.cells;
    mCellBlocks.resize((mCells + kCellsPerBlock - 1) / kCellsPerBlock);
    mTextBlocks.resize(mark.textBlocks);
    mTextUsed = mark.textUsed;
    mRows = mark.rows;
    mHaveHeader = mark.haveHeader;
    if (!mHaveHeader)
    {
        // The names point into text that was just dropped, so they must go with it.
        mCols = 0;
        mNames.clear();
        mColumnIndex.clear();
    }
}

char* GSqliteResultTable::StoreText(const char* bytes, size_t n)
{
    // The one byte beyond n is for the NUL. A text that does not fit leaves the rest of the last
    // block unused, and a large block is full from the start, so the text after it opens a new
    // one.
    if (mTextBlocks.empty() || mTextBlocks.back().size - mTextUsed < n + 1)
    {
        STextBlock block;
        if (n + 1 > kBlockBytes)
        {
            // A text larger than a block gets a block of its own size.
            block.large.reset(new (std::nothrow) char[n + 1]);
            block.bytes = block.large.get();
            block.size = n + 1;
        }
        else
        {
            block.pooled.reset(static_cast<char*>(Pool().Take(kBlockBytes)));
            block.bytes = block.pooled.get();
            block.size = kBlockBytes;
        }
        if (!block.bytes)
            return nullptr;
        mTextBlocks.push_back(std::move(block));
        mTextUsed = 0;
    }
    char* text = mTextBlocks.back().bytes + mTextUsed;
    if (n > 0)
        std::memcpy(text, bytes, n);
    text[n] = '\0';
    mTextUsed += n + 1;
    return text;
}

bool GSqliteResultTable::AppendCell(ECellType type, UValue value)
{
    if (mCells % kCellsPerBlock == 0 && mCells / kCellsPerBlock == mCellBlocks.size())
    {
        void* memory = Pool().Take(kBlockBytes);
        if (!memory)
            return false;
        mCellBlocks.emplace_back(new (memory) SCellBlock);
    }
    SCellBlock& block = Block(mCells);
    block.values[mCells % kCellsPerBlock] = value;
    block.types[mCells % kCellsPerBlock] = type;
    ++mCells;
    return true;
}

GSqliteResultTable::EAddResult GSqliteResultTable::AddRow(sqlite3_stmt* stmt)
{
    const int nCols = sqlite3_column_count(stmt);
    if (!mHaveHeader)
    {
        mCols = static_cast<unsigned int>(nCols);
        mNames.reserve(mCols);
        for (int i = 0; i < nCols; ++i)
        {
            const char* name = sqlite3_column_name(stmt, i);
            char* stored = name ? StoreText(name, std::strlen(name)) : nullptr;
            if (name && !stored)
                return kAdd_NoMemory;
            // A null name keeps its slot, so mNames stays in step with the column indexes. On
            // duplicate names emplace keeps the first index: for a, b, a the name a maps to 0.
            mNames.push_back(stored);
            if (name)
                mColumnIndex.emplace(name, static_cast<unsigned int>(i));
        }
        mHaveHeader = true;
    }
    else if (static_cast<unsigned int>(nCols) != mCols)
    {
        return kAdd_OtherColumns;
    }
    // Taken after the header, so a failure in the first row's cells keeps the column names.
    const SMark before = Mark();
    // One hold of the connection's (recursive) mutex for the whole row; the
    // values are read from the row's own value objects under it.
    sqlite3_mutex* mutex = sqlite3_db_mutex(sqlite3_db_handle(stmt));
    sqlite3_mutex_enter(mutex);
    EAddResult result = kAdd_Done;
    for (int i = 0; i < nCols && result == kAdd_Done; ++i)
    {
        sqlite3_value* cell = sqlite3_column_value(stmt, i);
        UValue value;
        value.integer = 0;
        ECellType type = kCell_Null;
        switch (sqlite3_value_type(cell))
        {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            type = kCell_Integer;
            value.integer = sqlite3_value_int64(cell);
            break;
        default:
        {
            // Texts, blobs and reals as sqlite3_column_text gives them.
            const unsigned char* text = sqlite3_value_text(cell);
            if (text)
            {
                // The byte count is asked after sqlite3_value_text, which may convert the value,
                // so it measures the converted form. A blob with zero bytes inside is copied
                // whole, as strlen plays no part.
                type = kCell_Text;
                value.text = StoreText(reinterpret_cast<const char*>(text),
                                       static_cast<size_t>(sqlite3_value_bytes(cell)));
                if (!value.text)
                    result = kAdd_NoMemory;
            }
            break;
        }
        }
        if (result == kAdd_Done && !AppendCell(type, value))
            result = kAdd_NoMemory;
    }
    sqlite3_mutex_leave(mutex);
    if (result != kAdd_Done)
    {
        Rewind(before);
        return result;
    }
    ++mRows;
    return kAdd_Done;
}

void GSqliteResultTable::FormatInteger(TSInt64 n, char (&out)[kIntegerTextSize])
{
    // The longest number, -9223372036854775808, takes 20 characters and fits the 23 left beside
    // the NUL, so the result needs no error check.
    const std::to_chars_result r = std::to_chars(out, out + kIntegerTextSize - 1, n);
    *r.ptr = '\0';
}

// Rendering overwrites the number in the cell's union with the pointer, so from then on this is a
// text cell and GetInteger no longer gives its number. The new text goes to the end of the arena,
// where a Rewind to an earlier mark drops it: GetText must not run between Mark and Rewind. Null
// means a NULL cell or, for an integer cell, no memory; that cell then stays an integer.
char* GSqliteResultTable::GetText(size_t cell)
{
    SCellBlock& block = Block(cell);
    const size_t at = cell % kCellsPerBlock;
    switch (block.types[at])
    {
    case kCell_Text:
        return block.values[at].text;
    case kCell_Integer:
    {
        char digits[kIntegerTextSize];
        FormatInteger(block.values[at].integer, digits);
        char* text = StoreText(digits, std::strlen(digits));
        if (text)
        {
            block.values[at].text = text;
            block.types[at] = kCell_Text;
        }
        return text;
    }
    default:
        return nullptr;
    }
}

bool GSqliteResultTable::FindColumn(const std::string& name, unsigned int& column) const
{
    const auto found = mColumnIndex.find(name);
    if (found == mColumnIndex.end())
        return false;
    column = found->second;
    return true;
}
