#pragma once

#include <memory>
#include <string>
#include <vector>

namespace test {

// A certificate and its private key, both PEM.
struct PemCertificate {
  std::string certificate;
  std::string privateKey;
};

// What is wrong with a server certificate, for the tests of a client that must refuse it.
enum class CertificateShape {
  valid,
  expired,          // its validity ended an hour ago
  notYetValid,      // its validity begins tomorrow
  selfSigned,       // signed by its own key, not by the authority
  forgedSignature,  // naming the authority as its issuer, signed by another key
  weakKey,          // issued by an authority whose key is an RSA key of 1024 bits
  noIntermediate,   // issued by an intermediate authority that the server does not present
  clientOnly,       // its extended key usage names clients, not servers
  signingOnly,      // its key usage allows signing certificates only
};

// A throw-away certificate authority made in memory when a test runs, so that no key is ever committed.
// Its server certificates are what the fake back end presents; a second authority stands in for a
// stranger whose certificates the client must refuse.
class CertificateAuthority {
 public:
  // `weakKey`: the authority's key is an RSA key of 1024 bits, which a client refuses to trust.
  explicit CertificateAuthority(const std::string& commonName = "Zenmor Test CA", bool weakKey = false);
  ~CertificateAuthority();
  CertificateAuthority(const CertificateAuthority&) = delete;
  CertificateAuthority& operator=(const CertificateAuthority&) = delete;

  // The authority's own certificate: what a client adds to its trusted roots.
  const std::string& certificatePem() const { return _certificatePem; }

  // A server certificate valid for the given names: each entry that reads as an IPv4 or IPv6 address
  // becomes an IP subject alternative name, every other one a DNS name.
  PemCertificate issueServerCertificate(const std::vector<std::string>& names,
                                        CertificateShape shape = CertificateShape::valid) const;

 private:
  struct Keys;
  std::unique_ptr<Keys> _keys;
  std::string _certificatePem;
};

}  // namespace test
