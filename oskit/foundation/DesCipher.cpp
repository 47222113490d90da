/*
 * Encrypts and decrypts with DES-ECB through OpenSSL. The first call makes a private library
 * context, loads the legacy and default providers into it and fetches the cipher, recording a
 * message if any step fails. Later calls reuse that result. Each call runs its own cipher context,
 * after the entry points check the input size.
 */
#include "oskit/foundation/DesCipher.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <mutex>

namespace oskit {

namespace {

struct DesProviders {
    OSSL_LIB_CTX* context = nullptr;
    EVP_CIPHER* cipher = nullptr;
    std::string failure;
};

// Takes the oldest queued OpenSSL error and empties the queue, so a later failure does not report
// an earlier leftover error.
std::string lastOpenSslError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        return "no detail";
    }
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// Loaded once; kept for the life of the process.
const DesProviders& desProviders() {
    static DesProviders providers;
    static std::once_flag once;
    std::call_once(once, [] {
        providers.context = OSSL_LIB_CTX_new();
        if (!providers.context) {
            providers.failure = "DES: OpenSSL could not make a library context";
            return;
        }
        OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(providers.context, "legacy");
        // The default provider is loaded only after the legacy one succeeds; a failure of either
        // gives the same message.
        OSSL_PROVIDER* standard = legacy ? OSSL_PROVIDER_load(providers.context, "default") : nullptr;
        if (!legacy || !standard) {
            providers.failure =
                "DES needs OpenSSL's legacy provider (ossl-modules/legacy.so), which could not be loaded: " +
                lastOpenSslError();
            return;
        }
        providers.cipher = EVP_CIPHER_fetch(providers.context, "DES-ECB", nullptr);
        if (!providers.cipher) {
            providers.failure = "DES-ECB is not offered by OpenSSL's legacy provider: " + lastOpenSslError();
        }
    });
    // If any step failed, cipher stays null and every call to run returns the recorded message.
    return providers;
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

std::optional<std::string> run(const DesKey& key, std::string_view input, bool encrypt, std::string* error) {
    const auto fail = [&](std::string reason) -> std::optional<std::string> {
        if (error) {
            *error = std::move(reason);
        }
        return std::nullopt;
    };
    const DesProviders& providers = desProviders();
    if (!providers.cipher) {
        return fail(providers.failure);
    }
    // Padded ciphertext is whole 8-byte blocks, so other sizes are refused with their own message
    // before OpenSSL is reached.
    if (!encrypt && input.size() % 8 != 0) {
        return fail("DES: the enciphered bytes are not whole 8-byte blocks");
    }
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    // One block more than the input holds the padding.
    std::string out(input.size() + 8, '\0');
    int written = 0;
    int last = 0;
    // The IV is null because ECB uses none. When decrypting, the final call checks and strips the
    // padding, and a failure there gets the same message as the other steps.
    if (!context || EVP_CipherInit_ex2(context.get(), providers.cipher, key.data(), nullptr, encrypt ? 1 : 0, nullptr) != 1 ||
        EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &last) != 1) {
        return fail(std::string("DES: ") + (encrypt ? "encryption" : "decryption") + " failed: " + lastOpenSslError());
    }
    // Encrypting 16 bytes writes 24 (a whole block of padding), while decrypting writes fewer than
    // it read, so the string is cut to what was written.
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

}  // namespace

std::optional<std::string> desEcbEncrypt(const DesKey& key, std::string_view plain, std::string* error) {
    // The input is capped at 2^30 bytes so its size, plus the extra block, fits the int that
    // OpenSSL's update call takes.
    if (plain.size() > (1u << 30)) {
        if (error) {
            *error = "DES: input too large";
        }
        return std::nullopt;
    }
    return run(key, plain, true, error);
}

std::optional<std::string> desEcbDecrypt(const DesKey& key, std::string_view cipher, std::string* error) {
    if (cipher.size() > (1u << 30)) {
        if (error) {
            *error = "DES: input too large";
        }
        return std::nullopt;
    }
    return run(key, cipher, false, error);
}

}  // namespace oskit
