// SHA-256 goes to libcrypto's own SHA-256 routines, not through EVP: the
// agent's scans hash one short path per listed font, and EVP's first use
// loads its provider machinery, about 2 MB that the idle agent then keeps,
// and costs more than the digest of a path. Those routines are deprecated
// in OpenSSL 3 but kept throughout 3.x, and compute the same digest with the
// same accelerated code. MD5 stays with EVP.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "GChecksum.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"

namespace {

const char* const kLogId = "Checksum";
const char* const kMiscLogID = "Miscellaneous";
const GLogger::LoggingLevel kLevel = GLogger::kLoggingLevel_Error;

// Files are digested in pieces of this size so memory stays flat however
// large the file is.
const TUInt64 kFileReadChunk = 1024 * 1024;

struct EvpContextDeleter
{
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
typedef std::unique_ptr<EVP_MD_CTX, EvpContextDeleter> EvpContextPtr;

// OpenSSL 3 looks a built-in digest up again at every init. Fetched once,
// a short digest costs about 40% less; the built-in one stands in if the
// fetch fails.
const EVP_MD* Fetched(const char* name, const EVP_MD* builtIn)
{
    const EVP_MD* fetched = EVP_MD_fetch(nullptr, name, nullptr);
    return fetched != nullptr ? fetched : builtIn;
}

const EVP_MD* Md5()
{
    static const EVP_MD* const sMd = Fetched("MD5", EVP_md5());
    return sMd;
}

// One-shot digest of a byte vector; false when libcrypto refuses.
bool Digest(const EVP_MD* md, const std::vector<TByte>& data, std::vector<TByte>& out)
{
    EvpContextPtr ctx(EVP_MD_CTX_new());
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int hashLength = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), hash, &hashLength) != 1)
        return false;
    out.assign(hash, hash + hashLength);
    return true;
}

// The one way a file reaches a digest: from the file's position to its end,
// in pieces of kFileReadChunk read into one buffer, each handed to `update`.
// Memory stays flat however large the file is.
template <typename FUpdate>
TUInt32 StreamFile(GFile& file, FUpdate update)
{
    TUInt64 nFileSize = 0;
    TUInt64 nPosition = 0;
    CHK_ERR(kLevel, kLogId, file.GetFileSize(nFileSize));
    CHK_ERR(kLevel, kLogId, file.GetFilePosition(nPosition));
    TUInt64 nRemaining = nFileSize > nPosition ? nFileSize - nPosition : 0;
    std::vector<TByte> bytes;
    bytes.reserve(static_cast<size_t>(std::min(nRemaining, kFileReadChunk)));
    while (nRemaining > 0)
    {
        CHK_ERR(kLevel, kLogId, file.Read(std::min(nRemaining, kFileReadChunk), bytes));
        if (bytes.empty())
            break;
        CHK_ERR(kLevel, kLogId, update(bytes.data(), bytes.size()));
        nRemaining -= std::min<TUInt64>(bytes.size(), nRemaining);
    }
    return 0;
}

} // namespace

// ---- CMD5Checksum ----

struct CMD5Checksum::Context
{
    EvpContextPtr ctx{EVP_MD_CTX_new()};
    bool finished = false;
};

CMD5Checksum::CMD5Checksum() : mContext(new Context)
{
    CHK_NULL_LOG(kLevel, kLogId, mContext->ctx.get(), CoreErrorCodes::kOutOfMemory);
    if (mContext->ctx)
        CHK_COND_LOG(kLevel, kLogId, EVP_DigestInit_ex(mContext->ctx.get(), Md5(), nullptr) != 1,
                     CoreErrorCodes::kError);
}

CMD5Checksum::~CMD5Checksum() = default;

void CMD5Checksum::Update(const TByte* pInput, TUInt64 nLength)
{
    if (nLength == 0 || pInput == nullptr || !mContext->ctx || mContext->finished)
        return;
    CHK_COND_LOG(kLevel, kLogId, EVP_DigestUpdate(mContext->ctx.get(), pInput, nLength) != 1,
                 CoreErrorCodes::kError);
}

std::vector<TByte> CMD5Checksum::Final()
{
    std::vector<TByte> digest(GChecksum::kMd5DataLength, 0);
    if (!mContext->ctx)
        return digest;
    if (mContext->finished)
    {
        // A finished context digests nothing more: start over on no input.
        EVP_DigestInit_ex(mContext->ctx.get(), Md5(), nullptr);
    }
    unsigned int length = 0;
    CHK_COND_LOG(kLevel, kLogId, EVP_DigestFinal_ex(mContext->ctx.get(), digest.data(), &length) != 1,
                 CoreErrorCodes::kError);
    mContext->finished = true;
    return digest;
}

// ---- GChecksum ----

GChecksum::GChecksum() : mData(new TByte[kMd5DataLength]()), mAlgorithm(kMd5) {}

GChecksum::GChecksum(EAlgorithm algorithm, const TByte* pData) : mAlgorithm(algorithm)
{
    mData.reset(new TByte[GetDataLength()]());
    if (pData != nullptr)
        std::memcpy(mData.get(), pData, GetDataLength());
}

GChecksum::GChecksum(const GChecksum& other) : GChecksum(other.mAlgorithm, other.mData.get()) {}

GChecksum& GChecksum::operator=(const GChecksum& other)
{
    if (this != &other)
    {
        std::unique_ptr<TByte[]> data(new TByte[other.GetDataLength()]());
        std::memcpy(data.get(), other.mData.get(), other.GetDataLength());
        mData = std::move(data);
        mAlgorithm = other.mAlgorithm;
    }
    return *this;
}

GChecksum::~GChecksum() = default;

TUInt32 GChecksum::GetDataLength() const
{
    return mAlgorithm == kMd5 ? kMd5DataLength : 0;
}

TUInt32 GChecksum::GenerateFromFileAt(EAlgorithm algorithm, const GFileSystemSpec& fileSpec,
                                      GChecksum& outResult)
{
    outResult = GChecksum();
    CHK_TRUE(kLevel, kLogId, kMd5 == algorithm, CoreErrorCodes::kInvalidParam);
    CHK_COND(kLevel, kLogId, !GFileSystem::OSDoesFileExist(fileSpec), GFileSystem::kFileNotFound);
    GFile file;
    CHK_COND(kLevel, kLogId, file.Open(fileSpec, GFile::eRead), GFileSystem::kFileIsLocked);
    CHK_ERR(kLevel, kLogId, Generate(algorithm, file, outResult));
    return 0;
}

TUInt32 GChecksum::Generate(EAlgorithm algorithm, GFile& file, GChecksum& outResult)
{
    outResult = GChecksum();
    CHK_TRUE(kLevel, kLogId, kMd5 == algorithm, CoreErrorCodes::kInvalidParam);
    CHK_COND(kLevel, kLogId, !file.IsOpen(), CoreErrorCodes::kNotInitialized);

    CMD5Checksum md5;
    CHK_ERR(kLevel, kLogId, StreamFile(file, [&md5](const TByte* p, size_t n) -> TUInt32 {
                md5.Update(p, n);
                return 0;
            }));
    outResult = GChecksum(kMd5, md5.Final().data());
    return 0;
}

TUInt32 GChecksum::Generate(EAlgorithm algorithm, const void* pBuffer, TUInt64 nLength,
                            GChecksum& outResult)
{
    outResult = GChecksum();
    CHK_TRUE(kLevel, kLogId, kMd5 == algorithm, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kLevel, kLogId, nullptr != pBuffer, CoreErrorCodes::kInvalidParam);
    CMD5Checksum md5;
    md5.Update(static_cast<const TByte*>(pBuffer), nLength);
    outResult = GChecksum(kMd5, md5.Final().data());
    return 0;
}

TUInt32 GChecksum::Generate(EAlgorithm algorithm, const std::string& str, GChecksum& outResult)
{
    return Generate(algorithm, str.data(), str.size(), outResult);
}

bool operator==(const GChecksum& a, const GChecksum& b)
{
    return a.mAlgorithm == b.mAlgorithm &&
           std::memcmp(a.mData.get(), b.mData.get(), a.GetDataLength()) == 0;
}

bool operator!=(const GChecksum& a, const GChecksum& b)
{
    return !(a == b);
}

bool operator<(const GChecksum& a, const GChecksum& b)
{
    if (a.mAlgorithm != b.mAlgorithm)
        return a.mAlgorithm < b.mAlgorithm;
    // memcmp compares as unsigned bytes.
    return std::memcmp(a.mData.get(), b.mData.get(), a.GetDataLength()) < 0;
}

// ---- GChecksumUtils ----

TUInt32 GChecksumUtils::GetMD5(const std::vector<TByte>& data, std::vector<TByte>& outHash)
{
    std::vector<TByte> hash;
    CHK_COND(kLevel, kMiscLogID, !Digest(Md5(), data, hash), CoreErrorCodes::kInvalidParam);
    outHash = std::move(hash);
    return 0;
}

TUInt32 GChecksumUtils::GetSHA256(const std::vector<TByte>& data, std::vector<TByte>& outHash)
{
    SHA256_CTX ctx;
    unsigned char hash[SHA256_DIGEST_LENGTH];
    CHK_COND(kLevel, kMiscLogID,
             SHA256_Init(&ctx) != 1 || SHA256_Update(&ctx, data.data(), data.size()) != 1 ||
                 SHA256_Final(hash, &ctx) != 1,
             CoreErrorCodes::kInvalidParam);
    outHash.assign(hash, hash + sizeof(hash));
    return 0;
}

TUInt32 GChecksumUtils::GetSHA256(const GFileSystemSpec& fileSpec, std::vector<TByte>& outHash)
{
    CHK_COND(kLevel, kMiscLogID, !GFileSystem::OSDoesFileExist(fileSpec), GFileSystem::kFileNotFound);
    GFile file;
    CHK_COND(kLevel, kMiscLogID, file.Open(fileSpec, GFile::eRead), GFileSystem::kFileIsLocked);
    SHA256_CTX ctx;
    CHK_COND(kLevel, kMiscLogID, SHA256_Init(&ctx) != 1, CoreErrorCodes::kInvalidParam);
    CHK_ERR(kLevel, kMiscLogID, StreamFile(file, [&ctx](const TByte* p, size_t n) -> TUInt32 {
                CHK_COND(kLevel, kMiscLogID, SHA256_Update(&ctx, p, n) != 1, CoreErrorCodes::kInvalidParam);
                return 0;
            }));
    unsigned char hash[SHA256_DIGEST_LENGTH];
    CHK_COND(kLevel, kMiscLogID, SHA256_Final(hash, &ctx) != 1, CoreErrorCodes::kInvalidParam);
    outHash.assign(hash, hash + sizeof(hash));
    return 0;
}
