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

// A throw-away certificate authority made in memory when a test runs, so that no key is ever committed.
// Its server certificates are what the fake back end presents; a second authority stands in for a
// stranger whose certificates the client must refuse.
class CertificateAuthority {
 public:
  explicit CertificateAuthority(const std::string& commonName = "Zenmor Test CA");
  ~CertificateAuthority();
  CertificateAuthority(const CertificateAuthority&) = delete;
  CertificateAuthority& operator=(const CertificateAuthority&) = delete;

  // The authority's own certificate: what a client adds to its trusted roots.
  const std::string& certificatePem() const { return _certificatePem; }

  // A server certificate valid for the given names: each entry that reads as an IPv4 or IPv6 address
  // becomes an IP subject alternative name, every other one a DNS name.
  PemCertificate issueServerCertificate(const std::vector<std::string>& names) const;

 private:
  struct Keys;
  std::unique_ptr<Keys> _keys;
  std::string _certificatePem;
};

}  // namespace test
