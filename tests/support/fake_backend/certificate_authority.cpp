/*
 * Makes X.509 certificates in memory with OpenSSL: a self-signed root, then server certificates
 * below it, each with a fresh key and optionally one deliberate defect. Each certificate starts
 * from newCertificate, which sets version, serial, validity, key and subject; the caller then adds
 * issuer and extensions and signs last, because the signature covers everything before it. OpenSSL
 * failures end in an exception carrying the library's reason.
 */
#include "fake_backend/certificate_authority.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace test {
namespace {

// Turns an OpenSSL free function into a stateless deleter. BIO_free_all fits because it returns
// void; BIO_free returns int and would not match the parameter.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

[[noreturn]] void fail(const char* what) {
  char reason[256] = {};
  ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
  throw std::runtime_error(std::string("test certificate: ") + what + ": " + reason);
}

// Only for calls that report success as exactly 1; those returning a pointer or a length are
// tested where they are made.
void check(int ok, const char* what) {
  if (ok != 1) fail(what);
}

KeyPtr newKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  if (!key) fail("key generation");
  return key;
}

KeyPtr newWeakRsaKey() {
  KeyPtr key(EVP_RSA_gen(1024));
  if (!key) fail("key generation");
  return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (!ext) fail("extension");
  // The certificate takes a copy of the extension, so ours is freed before the result is checked
  // and does not leak when check throws.
  const int ok = X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
  check(ok, "adding an extension");
}

// A certificate valid from an hour ago (clock skew between processes) for two days.
CertPtr newCertificate(const std::string& commonName, EVP_PKEY* publicKey) {
  CertPtr cert(X509_new());
  if (!cert) fail("certificate");
  // Versions count from zero, so 2 means X.509 v3, the version that permits extensions.
  check(X509_set_version(cert.get(), 2), "version");

  unsigned char serial[16];
  check(RAND_bytes(serial, sizeof serial), "serial");
  serial[0] &= 0x7f;  // a positive serial number
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  if (!bn) fail("serial");
  // Writes into the certificate's own serial number, so the returned pointer is not ours to free.
  ASN1_INTEGER* asn1 = BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  if (!asn1) fail("serial");

  if (!X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600)) fail("validity");
  // Counted from now, not from notBefore: from -1 hour to +48 hours the certificate spans 49
  // hours.
  if (!X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2 * 24 * 3600)) fail("validity");
  check(X509_set_pubkey(cert.get(), publicKey), "public key");

  X509_NAME* name = X509_get_subject_name(cert.get());
  check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0),
        "subject");
  return cert;
}

bool isIpAddress(const std::string& name) {
  ASN1_OCTET_STRING* ip = a2i_IPADDRESS(name.c_str());
  if (!ip) return false;
  ASN1_OCTET_STRING_free(ip);
  return true;
}

std::string toPem(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  check(PEM_write_bio_X509(bio.get(), cert), "writing a certificate");
  char* data = nullptr;
  // The data belongs to the BIO and has no terminating zero, so it is copied by length before the
  // BIO is freed.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string toPem(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr), "writing a key");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

struct CertificateAuthority::Keys {
  KeyPtr key;
  CertPtr certificate;
};

CertificateAuthority::CertificateAuthority(const std::string& commonName, bool weakKey)
    : _keys(std::make_unique<Keys>()) {
  _keys->key = weakKey ? newWeakRsaKey() : newKey();
  _keys->certificate = newCertificate(commonName, _keys->key.get());
  X509* cert = _keys->certificate.get();
  check(X509_set_issuer_name(cert, X509_get_subject_name(cert)), "issuer");
  addExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
  addExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  // Must exist before anything is issued: the "keyid:always" of an issued certificate copies this
  // identifier from its issuer.
  addExtension(cert, cert, NID_subject_key_identifier, "hash");
  // X509_sign returns the signature's length on success, so check, which expects 1, does not fit.
  if (X509_sign(cert, _keys->key.get(), EVP_sha256()) <= 0) fail("signing the authority");
  _certificatePem = toPem(cert);
}

// Defined here, where Keys is complete; the unique_ptr could not delete it from the header.
CertificateAuthority::~CertificateAuthority() = default;

// The first name also becomes the common name. The weakKey shape takes the same path as valid,
// since the short key comes from the authority's constructor flag; the server's own key is P-256
// either way.
PemCertificate CertificateAuthority::issueServerCertificate(const std::vector<std::string>& names,
                                                            CertificateShape shape) const {
  if (names.empty()) throw std::invalid_argument("test certificate: a server certificate needs a name");
  KeyPtr key = newKey();
  CertPtr cert = newCertificate(names.front(), key.get());
  if (shape == CertificateShape::expired) {
    // Both bounds move: the default start is an hour ago, which is also the new end, so the window
    // would otherwise be empty. It now runs from -48 hours to -1 hour.
    if (!X509_gmtime_adj(X509_getm_notBefore(cert.get()), -2 * 24 * 3600)) fail("validity");
    if (!X509_gmtime_adj(X509_getm_notAfter(cert.get()), -3600)) fail("validity");
  } else if (shape == CertificateShape::notYetValid) {
    // The end stays at +48 hours, which leaves a valid window of 24 hours starting tomorrow.
    if (!X509_gmtime_adj(X509_getm_notBefore(cert.get()), 24 * 3600)) fail("validity");
  }
  // An intermediate authority signed by this one, which the server leaves out of its chain.
  KeyPtr intermediateKey;
  CertPtr intermediate;
  if (shape == CertificateShape::noIntermediate) {
    intermediateKey = newKey();
    intermediate = newCertificate("Zenmor Test Intermediate CA", intermediateKey.get());
    X509* root = _keys->certificate.get();
    check(X509_set_issuer_name(intermediate.get(), X509_get_subject_name(root)), "issuer");
    addExtension(intermediate.get(), root, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(intermediate.get(), root, NID_key_usage, "critical,keyCertSign,cRLSign");
    // The subject's own key is hashed here, giving the server certificate below an identifier to
    // refer to.
    addExtension(intermediate.get(), intermediate.get(), NID_subject_key_identifier, "hash");
    addExtension(intermediate.get(), root, NID_authority_key_identifier, "keyid:always");
    if (X509_sign(intermediate.get(), _keys->key.get(), EVP_sha256()) <= 0) fail("signing an intermediate");
  }
  const bool selfSigned = shape == CertificateShape::selfSigned;
  // Issuer and signer are chosen separately. A forged certificate keeps the root as issuer here,
  // so its names and key identifier match and only the signature gives it away.
  X509* issuer = selfSigned ? cert.get() : intermediate ? intermediate.get() : _keys->certificate.get();
  check(X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer)), "issuer");

  std::string altNames;
  for (const std::string& name : names) {
    if (!altNames.empty()) altNames += ',';
    // Names {"localhost", "fake.test"} give "DNS:localhost,DNS:fake.test", the list syntax OpenSSL
    // parses.
    altNames += (isIpAddress(name) ? "IP:" : "DNS:") + name;
  }
  addExtension(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
  addExtension(cert.get(), issuer, NID_key_usage,
               shape == CertificateShape::signingOnly ? "critical,keyCertSign"
                                                      : "critical,digitalSignature,keyEncipherment");
  addExtension(cert.get(), issuer, NID_ext_key_usage,
               shape == CertificateShape::clientOnly ? "clientAuth" : "serverAuth");
  addExtension(cert.get(), issuer, NID_subject_alt_name, altNames);
  // A self-signed certificate is its own issuer and has no subject key identifier here to copy.
  if (!selfSigned) addExtension(cert.get(), issuer, NID_authority_key_identifier, "keyid:always");
  KeyPtr forger = shape == CertificateShape::forgedSignature ? newKey() : nullptr;
  // Follows the issuer choice above, except that the forger's unrelated key comes before the
  // root's.
  EVP_PKEY* signer = selfSigned     ? key.get()
                     : forger       ? forger.get()
                     : intermediate ? intermediateKey.get()
                                    : _keys->key.get();
  if (X509_sign(cert.get(), signer, EVP_sha256()) <= 0) fail("signing a server certificate");
  // The intermediate is not returned, so a server presenting this result cannot complete the chain
  // for noIntermediate.
  return {toPem(cert.get()), toPem(key.get())};
}

}  // namespace test
