#pragma once

#include <vector>

namespace google::protobuf {
class FileDescriptor;
}

// Every schema file compiled into the protocol library (the service's and the error model's), by file
// name. Asking for them also keeps all of them linked into the program, so that the generated
// descriptor pool knows each one.
const std::vector<const google::protobuf::FileDescriptor*>& protocolSchemaFiles();
