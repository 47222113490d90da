#include "tests/support/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <memory>

namespace tavix::test {

namespace {

// One deleter type serves all four OpenSSL kinds; overload resolution picks the matching free
// function.
struct FreeX509 {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
};

template <class T>
using OwnedX509 = std::unique_ptr<T, FreeX509>;

std::string bioText(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // The pointer refers into the BIO, so the text is copied into a string before the BIO is
    // freed. A length of zero or less gives an empty string.
    return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

TestCertificate TestCertificate::make() {
    OwnedX509<EVP_PKEY> key(EVP_EC_gen("P-256"));
    OwnedX509<X509> certificate(X509_new());
    if (!key || !certificate) {
        return {};
    }
    // The value 2 means X.509 v3, which the subjectAltName extension added below requires.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    // Valid from one minute ago until one day ahead, so a slightly early client clock still
    // accepts it.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 60 * 60);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    // Issuer equals subject, which makes the certificate self-signed.
    X509_set_issuer_name(certificate.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Both issuer and subject are this certificate, so any extension that refers to the issuer
    // resolves to itself.
    X509V3_set_ctx(&context, certificate.get(), certificate.get(), nullptr, nullptr, 0);
    OwnedX509<X509_EXTENSION> san(X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1"));
    if (!san || X509_add_ext(certificate.get(), san.get(), -1) != 1 ||
        X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0) {
        return {};
    }
    OwnedX509<BIO> certificateBio(BIO_new(BIO_s_mem()));
    OwnedX509<BIO> keyBio(BIO_new(BIO_s_mem()));
    if (PEM_write_bio_X509(certificateBio.get(), certificate.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        return {};
    }
    // Both texts are copied out before the BIOs are freed on return.
    return {bioText(certificateBio.get()), bioText(keyBio.get())};
}

bool TestCertificate::writeCertificate(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << certificatePem;
    return static_cast<bool>(out) && !certificatePem.empty();
}

}  // namespace tavix::test
