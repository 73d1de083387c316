#include "support/test_certificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

constexpr long SECONDS_PER_DAY = 24L * 60L * 60L;

// Deleters that let unique_ptr release OpenSSL objects on every path, including when check throws.
struct KeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
struct BioFree {
    void operator()(BIO *bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

// Turns an OpenSSL failure into an exception that names the failed step.
void check(bool succeeded, const char *what) {
    if (!succeeded) {
        throw std::runtime_error(std::string("Making the test certificates failed: ") + what);
    }
}

Key make_key() {
    // Generates a key on the P-256 curve; a null result means generation failed.
    Key key{EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")};
    check(key != nullptr, "EC key generation");
    return key;
}

// Validity window relative to now, in days.
struct Validity {
    long from_days;
    long until_days;
};

// Valid from a day ago to 30 days ahead, so a clock that runs slightly behind still accepts it.
constexpr Validity CURRENT{-1, 30};
// Ended a day ago, giving the expired identity a window that lies wholly in the past.
constexpr Validity LAPSED{-30, -1};

struct CertificateRequest {
    const char *common_name;
    Validity validity;
    // Extension name and value, in OpenSSL's configuration syntax.
    std::vector<std::pair<int, const char *>> extensions;
};

// Signed by `issuer_key` as `issuer`, or self-signed when `issuer` is null.
Certificate make_certificate(const CertificateRequest &request, EVP_PKEY *key, X509 *issuer, EVP_PKEY *issuer_key) {
    // One counter for every certificate, so the authority and the four servers get serials 1 to 5
    // in the order the constructor makes them.
    static long s_nextSerial = 1;
    Certificate certificate{X509_new()};
    check(certificate != nullptr, "X509_new");
    X509 *raw = certificate.get();
    check(X509_set_version(raw, X509_VERSION_3) == 1, "version");
    check(ASN1_INTEGER_set(X509_get_serialNumber(raw), s_nextSerial++) == 1, "serial number");
    // Each bound is now plus an offset in seconds; for LAPSED, notAfter is now − 86400.
    check(X509_gmtime_adj(X509_getm_notBefore(raw), request.validity.from_days * SECONDS_PER_DAY) != nullptr,
          "not before");
    check(X509_gmtime_adj(X509_getm_notAfter(raw), request.validity.until_days * SECONDS_PER_DAY) != nullptr,
          "not after");
    check(X509_set_pubkey(raw, key) == 1, "public key");
    X509_NAME *subject = X509_get_subject_name(raw);
    check(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char *>(request.common_name), -1, -1, 0) == 1,
          "common name");
    // The issuer name is copied from the signer's subject, so a self-signed certificate names
    // itself as issuer.
    X509 *signer = issuer != nullptr ? issuer : raw;
    check(X509_set_issuer_name(raw, X509_get_subject_name(signer)) == 1, "issuer name");

    X509V3_CTX context;
    // The context names the signer and the subject so that the hash and keyid:always extensions
    // can read the subject's key and the issuer's key identifier.
    X509V3_set_ctx(&context, signer, raw, nullptr, nullptr, 0);
    for (const auto &[nid, value] : request.extensions) {
        X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        check(extension != nullptr, value);
        const int added = X509_add_ext(raw, extension, -1);
        // Freed before the check, because X509_add_ext keeps its own copy and a throw on the next
        // line must not leak it.
        X509_EXTENSION_free(extension);
        check(added == 1, value);
    }
    // Signed with the issuer's key, or with the certificate's own key when it is self-signed;
    // X509_sign returns the signature size, so success is any value above zero.
    check(X509_sign(raw, issuer_key != nullptr ? issuer_key : key, EVP_sha256()) > 0, "signature");
    return certificate;
}

std::string bio_text(BIO *bio) {
    char *data = nullptr;
    // On a memory BIO this yields a pointer to the contents and their length; the string copies
    // them before the BIO is freed.
    const long length = BIO_ctrl(bio, BIO_CTRL_INFO, 0, static_cast<void *>(&data));
    return {data, static_cast<std::size_t>(length)};
}

std::string certificate_pem(X509 *certificate) {
    Bio bio{BIO_new(BIO_s_mem())};
    check(bio != nullptr && PEM_write_bio_X509(bio.get(), certificate) == 1, "certificate PEM");
    return bio_text(bio.get());
}

std::string key_pem(EVP_PKEY *key) {
    Bio bio{BIO_new(BIO_s_mem())};
    // The private key is written without a cipher or passphrase.
    check(bio != nullptr && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "key PEM");
    return bio_text(bio.get());
}

// Server certificates are marked as non-CA, limited to digital signatures and server
// authentication, and carry the given alternative names.
CertificateRequest server_request(const char *common_name, const char *alternative_names, Validity validity) {
    return {common_name,
            validity,
            {{NID_basic_constraints, "critical,CA:FALSE"},
             {NID_key_usage, "critical,digitalSignature"},
             {NID_ext_key_usage, "serverAuth"},
             {NID_subject_alt_name, alternative_names},
             {NID_subject_key_identifier, "hash"},
             {NID_authority_key_identifier, "keyid:always"}}};
}

// Both the host name and the loopback address are listed, so a client that connects by either one
// matches the certificate.
constexpr const char *LOCAL_NAMES = "DNS:localhost,IP:127.0.0.1";

// Removed when the process ends.
class AuthorityFile {
public:
    explicit AuthorityFile(const std::string &pem)
        : path(std::filesystem::temp_directory_path() /
               ("quillmoor-test-authority-" + std::to_string(getpid()) + ".pem")) {
        std::ofstream file{path, std::ios::binary | std::ios::trunc};
        file << pem;
        // The stream's state after the write shows whether the PEM reached the file.
        check(static_cast<bool>(file), "writing the authority file");
    }
    AuthorityFile(const AuthorityFile &) = delete;
    AuthorityFile &operator=(const AuthorityFile &) = delete;
    ~AuthorityFile() {
        std::error_code ignored;
        // Removal errors are ignored, so a file that is already gone does not raise an error while
        // the process exits.
        std::filesystem::remove(path, ignored);
    }

    const std::filesystem::path path;
};

} // namespace

const TestCertificates &TestCertificates::get() {
    // A function-local static: built on the first call, once, even when several threads call at
    // the same time.
    static const TestCertificates s_instance;
    return s_instance;
}

void TestCertificates::trust_test_authority() {
    // The file is written once, but the variable is set again, with overwrite, on every call.
    static const AuthorityFile s_file{get().authority_certificate_pem};
    check(setenv("SSL_CERT_FILE", s_file.path.c_str(), 1) == 0, "setting SSL_CERT_FILE");
}

TestCertificates::TestCertificates() {
    const Key authority_key = make_key();
    // The authority is self-signed and marked as a CA that may sign certificates and CRLs; its
    // hash key identifier is what the servers' authority key identifiers point to.
    const Certificate authority = make_certificate({"Quillmoor Test Authority",
                                                    CURRENT,
                                                    {{NID_basic_constraints, "critical,CA:TRUE"},
                                                     {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                                     {NID_subject_key_identifier, "hash"}}},
                                                   authority_key.get(), nullptr, nullptr);
    authority_certificate_pem = certificate_pem(authority.get());

    // Each identity gets a fresh key and is signed either by that key or by the authority.
    const auto identity = [&](const CertificateRequest &request, bool signed_by_itself) {
        const Key key = make_key();
        const Certificate certificate =
            signed_by_itself ? make_certificate(request, key.get(), nullptr, nullptr)
                             : make_certificate(request, key.get(), authority.get(), authority_key.get());
        return ServerIdentity{certificate_pem(certificate.get()), key_pem(key.get())};
    };
    trusted = identity(server_request("localhost", LOCAL_NAMES, CURRENT), false);
    wrong_name = identity(server_request("wrong.quillmoor.test", "DNS:wrong.quillmoor.test", CURRENT), false);
    // The same names as trusted, so only the lapsed window differs.
    expired = identity(server_request("localhost", LOCAL_NAMES, LAPSED), false);
    // Valid in name and dates, but chained to no trusted authority.
    self_signed = identity(server_request("localhost", LOCAL_NAMES, CURRENT), true);
}
