#pragma once

#include <string>

// What a TLS server presents: its certificate chain and private key, both PEM.
struct ServerIdentity {
    std::string certificate_chain_pem;
    std::string private_key_pem;
};

// A certificate authority of the tests and server identities, made with OpenSSL when first
// asked for; nothing is read from disk and the keys never leave the process.
class TestCertificates {
public:
    // Made once per process.
    static const TestCertificates &get();

    // Makes OpenSSL's default verify paths, which the client loads, trust the test authority:
    // writes its certificate to a file of this process and points SSL_CERT_FILE at it. Call
    // before any thread starts, as it changes the environment.
    static void trust_test_authority();

    // For "localhost" and 127.0.0.1, issued by the test authority.
    ServerIdentity trusted;
    // Issued by the test authority, for another host name only.
    ServerIdentity wrong_name;
    // For "localhost" and 127.0.0.1, issued by the test authority, no longer valid.
    ServerIdentity expired;
    // For "localhost" and 127.0.0.1, signed by its own key.
    ServerIdentity self_signed;

    std::string authority_certificate_pem;

private:
    TestCertificates();
};
