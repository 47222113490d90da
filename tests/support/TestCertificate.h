#pragma once

#include <string>

namespace tavix::test {

// A fresh self-signed certificate and its P-256 key, in PEM, for test servers on 127.0.0.1 (its
// only name is the IP address 127.0.0.1). No system store vouches for it.
struct TestCertificate {
    std::string certificatePem;
    std::string privateKeyPem;

    // Empty texts when OpenSSL fails.
    static TestCertificate make();
    // Writes the certificate to `path` (for clients told to trust it); false on failure.
    bool writeCertificate(const std::string& path) const;
};

}  // namespace tavix::test
