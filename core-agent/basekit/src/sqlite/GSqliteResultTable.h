#pragma once

// The rows of one query as the statement executor collects them for a
// GSqliteResultset: each cell kept in its SQLite type (NULL, an integer, or
// text bytes; a real keeps SQLite's own text form, a blob its bytes), the
// column names taken with the first row and mapped to their indexes once.
//
// Cells live in fixed-size blocks and texts in a chunked arena, so building
// never moves what is already stored: memory grows with the data, without
// the copies (and the doubled peak) of one growing vector, and every text
// pointer handed out stays valid as long as the table. Blocks of finished
// tables are kept for the next ones, up to a bound, so a large result reuses
// memory already mapped instead of faulting in fresh pages. An integer cell
// is turned into text only when a caller wants its text pointer; it then
// keeps that text. One thread at a time per table.

#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "GTypes.h"

class GSqliteResultTable
{
public:
    enum ECellType : TUInt8
    {
        kCell_Null = 0,
        kCell_Integer = 1,
        kCell_Text = 2
    };

    // Where building stood; Rewind drops what came after (the rows of a
    // statement that met a busy database and runs again).
    struct SMark
    {
        size_t cells;
        size_t textBlocks;
        size_t textUsed;
        unsigned int rows;
        bool haveHeader;
    };

    GSqliteResultTable();
    ~GSqliteResultTable();
    GSqliteResultTable(const GSqliteResultTable&) = delete;
    GSqliteResultTable& operator=(const GSqliteResultTable&) = delete;

    SMark Mark() const;
    void Rewind(const SMark& mark);

    enum EAddResult
    {
        kAdd_Done = 0,
        // The row has another column count than the rows before it.
        kAdd_OtherColumns = 1,
        kAdd_NoMemory = 2
    };
    // Appends the statement's current row; the first row also records the
    // column names. On failure nothing of the row is kept.
    EAddResult AddRow(sqlite3_stmt* stmt);

    unsigned int GetRows() const { return mRows; }
    unsigned int GetCols() const { return mCols; }

    // Data cells by index row * GetCols() + column; the index must be valid.
    ECellType GetType(size_t cell) const { return Block(cell).types[cell % kCellsPerBlock]; }
    TSInt64 GetInteger(size_t cell) const { return Block(cell).values[cell % kCellsPerBlock].integer; }
    // Type and content in one look-up: the number of an integer cell, the
    // text of a text cell.
    ECellType GetCell(size_t cell, TSInt64& integer, char*& text) const
    {
        const SCellBlock& block = Block(cell);
        const size_t at = cell % kCellsPerBlock;
        integer = block.values[at].integer;
        text = block.values[at].text;
        return block.types[at];
    }
    // The cell as NUL-terminated text, null for NULL. An integer cell is
    // rendered in decimal (as SQLite renders it) and keeps that text.
    char* GetText(size_t cell);
    char* GetColumnName(unsigned int column) const { return mNames[column]; }
    // The first column named exactly `name`.
    bool FindColumn(const std::string& name, unsigned int& column) const;

    // Decimal text of an integer into `out`, NUL-terminated, as SQLite renders it.
    // Frees the blocks that finished tables left for the next ones.
    static void ReleasePooledBlocks();

    static constexpr size_t kIntegerTextSize = 24;
    static void FormatInteger(TSInt64 n, char (&out)[kIntegerTextSize]);

private:
    union UValue
    {
        TSInt64 integer;
        char* text;
    };
    // A power of two, so that finding a cell's block is a shift.
    static constexpr size_t kCellsPerBlock = 8192;
    // Every block but a large text's is one size, so that blocks can be kept:
    // the size of a block of cells (72 KiB).
    static constexpr size_t kBlockBytes = kCellsPerBlock * (sizeof(UValue) + sizeof(ECellType));
    struct SCellBlock
    {
        UValue values[kCellsPerBlock];
        ECellType types[kCellsPerBlock];
    };
    static_assert(sizeof(SCellBlock) == kBlockBytes, "a cell block fills a block");

    // Gives a block back to the pool of kept blocks.
    struct SBlockReturn
    {
        void operator()(void* block) const;
    };
    struct STextBlock
    {
        std::unique_ptr<char, SBlockReturn> pooled;
        std::unique_ptr<char[]> large; // a text larger than a block
        char* bytes;
        size_t size;
    };

    SCellBlock& Block(size_t cell) const { return *mCellBlocks[cell / kCellsPerBlock]; }
    bool AppendCell(ECellType type, UValue value);
    // A copy of the bytes with a NUL after them, in the arena; null when
    // memory ran out.
    char* StoreText(const char* bytes, size_t n);

    std::vector<std::unique_ptr<SCellBlock, SBlockReturn>> mCellBlocks;
    size_t mCells = 0;
    std::vector<STextBlock> mTextBlocks;
    size_t mTextUsed = 0; // bytes used of the last text block
    std::vector<char*> mNames;
    std::unordered_map<std::string, unsigned int> mColumnIndex;
    unsigned int mRows = 0;
    unsigned int mCols = 0;
    bool mHaveHeader = false;
};
