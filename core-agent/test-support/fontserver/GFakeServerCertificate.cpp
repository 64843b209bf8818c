#include "GFakeServerCertificate.h"

#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>

namespace {

bool AddExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr)
        return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

bool SetRandomSerial(X509* certificate)
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof(bytes)) != 1)
        return false;
    bytes[0] &= 0x7F; // a positive serial
    BIGNUM* serial = BN_bin2bn(bytes, sizeof(bytes), nullptr);
    const bool set = serial != nullptr && BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(certificate)) != nullptr;
    BN_free(serial);
    return set;
}

} // namespace

GFakeServerCertificate::GFakeServerCertificate()
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* certificate = X509_new();
    bool made = key != nullptr && certificate != nullptr && X509_set_version(certificate, 2) == 1 &&
                SetRandomSerial(certificate) && X509_gmtime_adj(X509_getm_notBefore(certificate), -3600) != nullptr &&
                X509_gmtime_adj(X509_getm_notAfter(certificate), 86400) != nullptr &&
                X509_set_pubkey(certificate, key) == 1;
    if (made)
    {
        X509_NAME* name = X509_get_subject_name(certificate);
        made = X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                          reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0) == 1 &&
               X509_set_issuer_name(certificate, name) == 1 &&
               AddExtension(certificate, NID_basic_constraints, "critical,CA:TRUE") &&
               AddExtension(certificate, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
               AddExtension(certificate, NID_subject_key_identifier, "hash") &&
               AddExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1") &&
               X509_sign(certificate, key, EVP_sha256()) > 0;
    }
    if (!made)
    {
        EVP_PKEY_free(key);
        X509_free(certificate);
        return;
    }
    mKey = key;
    mCertificate = certificate;
}

GFakeServerCertificate::~GFakeServerCertificate()
{
    EVP_PKEY_free(mKey);
    X509_free(mCertificate);
}

bool GFakeServerCertificate::WriteCertificatePEM(const std::string& path) const
{
    if (!IsValid())
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    FILE* file = ::fdopen(fd, "w");
    if (file == nullptr)
    {
        ::close(fd);
        return false;
    }
    const bool written = PEM_write_X509(file, mCertificate) == 1;
    return (::fclose(file) == 0) && written;
}
