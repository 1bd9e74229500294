#pragma once

#include <vector>

namespace google::protobuf {
class FileDescriptor;
}

namespace test {

// The service's schema files, which also keeps every one of them linked in, so that the fake knows
// every method.
const std::vector<const google::protobuf::FileDescriptor*>& schemaFiles();

}  // namespace test
