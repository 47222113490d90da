#include "tests/support/LoopbackHttpServer.h"

#include <openssl/pem.h>
#include <stdlib.h>

#include <filesystem>

#include "tests/support/TestCertificate.h"

namespace tavix::test {

namespace {

struct FreeSsl {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
};

// Parses both PEM strings through memory BIOs and gives null when either fails to parse; the
// FreeSsl owners free the BIOs, certificate and key on every path.
std::unique_ptr<httplib::Server> makeTlsServer(const TestCertificate& certificate) {
    std::unique_ptr<BIO, FreeSsl> certificateBio(BIO_new_mem_buf(
        certificate.certificatePem.data(), static_cast<int>(certificate.certificatePem.size())));
    std::unique_ptr<BIO, FreeSsl> keyBio(BIO_new_mem_buf(certificate.privateKeyPem.data(),
                                                      static_cast<int>(certificate.privateKeyPem.size())));
    std::unique_ptr<X509, FreeSsl> x509(PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr));
    std::unique_ptr<EVP_PKEY, FreeSsl> key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    if (!x509 || !key) {
        return nullptr;
    }
    // The server takes its own references.
    return std::make_unique<httplib::SSLServer>(x509.get(), key.get());
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(bool tls) : m_tls(tls) {}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop();
    if (!m_directory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }
}

bool LoopbackHttpServer::start(Handler handler) {
    if (m_tls) {
        const TestCertificate certificate = TestCertificate::make();
        // mkdtemp replaces the XXXXXX in place, so on success the pattern itself becomes the new
        // directory's path.
        std::string pattern = (std::filesystem::temp_directory_path() / "tavix-loopback-XXXXXX").string();
        if (certificate.certificatePem.empty() || !::mkdtemp(pattern.data())) {
            return false;
        }
        m_directory = pattern;
        m_certificatePath = m_directory + "/cert.pem";
        if (!certificate.writeCertificate(m_certificatePath)) {
            return false;
        }
        m_server = makeTlsServer(certificate);
    } else {
        m_server = std::make_unique<httplib::Server>();
    }
    if (!m_server) {
        return false;
    }
    m_server->set_keep_alive_max_count(1);
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    // Binding here, before the thread exists, lets start() report the port or a failure
    // synchronously; zero or below counts as failure.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) {
        return false;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Callers may connect as soon as start() returns, so this waits until the listen loop is
    // actually running.
    while (!m_server->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void LoopbackHttpServer::stop() {
    // Raised before the join so a handler inside pause() gives up within about 5 ms instead of
    // sleeping out its whole duration.
    m_stopping = true;
    // Only a successful start() leaves a joinable thread; after the join this is false, so a
    // second stop() is harmless.
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

std::string LoopbackHttpServer::origin() const {
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

bool LoopbackHttpServer::pause(std::chrono::duration<double> duration) const {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (!m_stopping && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !m_stopping;
}

}  // namespace tavix::test
