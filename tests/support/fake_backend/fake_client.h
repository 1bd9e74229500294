#pragma once

#include <memory>
#include <string>

class GrpcApiClient;

namespace test {

class FakeBackend;

// A GrpcApiClient talking to the fake over TLS, trusting the fake's authority (or the PEM roots given,
// to see a stranger's certificate refused).
std::unique_ptr<GrpcApiClient> grpcClientFor(const FakeBackend& backend,
                                             const std::string& rootCertificatesPem = {});

}  // namespace test
