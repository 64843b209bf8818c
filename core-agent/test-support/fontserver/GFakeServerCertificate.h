#pragma once

// A throw-away TLS identity for a test server on 127.0.0.1: a P-256 key and
// a self-signed certificate whose subject alternative name is the address
// 127.0.0.1, valid from an hour ago for one day. The certificate is its own
// authority (CA:TRUE), so written out as a PEM file it is the CA file a
// client names to trust this server and nothing else.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

class GFakeServerCertificate
{
public:
    GFakeServerCertificate();
    ~GFakeServerCertificate();
    GFakeServerCertificate(const GFakeServerCertificate&) = delete;
    GFakeServerCertificate& operator=(const GFakeServerCertificate&) = delete;

    // False when OpenSSL could not make the key or the certificate.
    bool IsValid() const { return mKey != nullptr && mCertificate != nullptr; }

    // Writes the certificate as PEM (mode 0600); false on failure.
    bool WriteCertificatePEM(const std::string& path) const;

    EVP_PKEY* GetKey() const { return mKey; }
    X509* GetCertificate() const { return mCertificate; }

private:
    EVP_PKEY* mKey = nullptr;
    X509* mCertificate = nullptr;
};
