/*
 * Points the application's real client at the fake, converting the target and the PEM roots to Qt
 * types, with the fake's own authority as the default roots.
 */
#include "fake_backend/fake_client.h"

#include "data/grpc_api_client.h"
#include "fake_backend/fake_backend.h"

namespace test {

std::unique_ptr<GrpcApiClient> grpcClientFor(const FakeBackend& backend,
                                             const std::string& rootCertificatesPem) {
  const std::string& roots = rootCertificatesPem.empty() ? backend.caCertificatePem() : rootCertificatesPem;
  return std::make_unique<GrpcApiClient>(QString::fromStdString(backend.target()),
                                         QByteArray::fromStdString(roots));
}

}  // namespace test
