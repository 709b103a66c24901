#include "platform/line/sip/SipTransports.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
// The OpenSSL context of a libre TLS context: libre of this version exports it, but its header
// does not declare it.
extern "C" SSL_CTX* tls_openssl_context(const struct tls* tls);

namespace {

// Where an OpenSSL context keeps the text its check's refusal goes to.
int refusalIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// OpenSSL's check of the first hop's certificate chain: what it refuses is kept for the user,
// who otherwise learns only that the first hop did not answer.
int onVerify(int ok, X509_STORE_CTX* store)
{
    if (ok)
        return ok;
    auto* ssl =
        static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* refusal =
        ssl ? static_cast<std::string*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), refusalIndex()))
            : nullptr;
    if (!refusal)
        return ok;
    std::string subject = "(none)";
    if (X509* certificate = X509_STORE_CTX_get_current_cert(store)) {
        char name[256] = "";
        X509_NAME_oneline(X509_get_subject_name(certificate), name, sizeof(name));
        subject = name;
    }
    *refusal = "the certificate " + subject +
               " was refused: " + X509_verify_cert_error_string(X509_STORE_CTX_get_error(store));
    return ok;
}

// The host of a "host[:port]", without brackets around an IPv6 address.
std::string hostOf(const std::string& hostPort)
{
    if (!hostPort.empty() && hostPort.front() == '[') {
        const auto close = hostPort.find(']');
        return close == std::string::npos ? std::string() : hostPort.substr(1, close - 1);
    }
    const auto colon = hostPort.find(':');
    return colon != std::string::npos && hostPort.find(':', colon + 1) == std::string::npos
               ? hostPort.substr(0, colon)
               : hostPort;
}

} // namespace

enum sip_transp libreTransport(SipTransport transport)
{
    switch (transport) {
    case SipTransport::Udp:
        return SIP_TRANSP_UDP;
    case SipTransport::Tcp:
        return SIP_TRANSP_TCP;
    case SipTransport::Tls:
        return SIP_TRANSP_TLS;
    }
    return SIP_TRANSP_UDP;
}

bool checkFirstHop(struct tls* context, const std::string& hostPort, const std::string& caFile,
                   std::string* refusal)
{
    // The SDP's SRTP keys and the digest travel inside the connection: it must reach the first
    // hop named, not whoever answers at its address.
    SSL_CTX* openssl = tls_openssl_context(context);
    if (!openssl)
        return false;
    if ((caFile.empty() ? SSL_CTX_set_default_verify_paths(openssl)
                        : SSL_CTX_load_verify_locations(openssl, caFile.c_str(), nullptr)) != 1)
        return false;
    const std::string host = hostOf(hostPort);
    X509_VERIFY_PARAM* check = SSL_CTX_get0_param(openssl);
    sa literal;
    const int named = sa_set_str(&literal, host.c_str(), 0) == 0
                          ? X509_VERIFY_PARAM_set1_ip_asc(check, host.c_str())
                          : X509_VERIFY_PARAM_set1_host(check, host.c_str(), host.size());
    if (named != 1)
        return false;
    SSL_CTX_set_ex_data(openssl, refusalIndex(), refusal);
    SSL_CTX_set_verify(openssl, SSL_VERIFY_PEER, onVerify);
    return true;
}
