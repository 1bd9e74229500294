/*
 * Builds a handler that answers a paged list call with a fixed number of rows and made-up totals,
 * whatever limit was asked for. The response type is found from the method path through protobuf
 * descriptors, so one implementation serves many list methods. Type lookups happen once, when the
 * handler is made, and a path that doesn't fit throws there; each call then only reads the page
 * and limit, creates a message and fills it.
 */
#include "fake_backend/fake_oversized_pages.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "fake_backend/fake_call.h"
#include "fake_backend/fake_reply.h"

namespace test {

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// The method of "/zenmor.Service/Method".
const google::protobuf::MethodDescriptor& methodOf(const std::string& path) {
  // Descriptor names use dots throughout, so the leading slash is dropped and the next one
  // replaced: "/zenmor.OrgsService/List" becomes "zenmor.OrgsService.List".
  std::string name = path.substr(path.find_first_not_of('/'));
  const auto slash = name.find('/');
  if (slash != std::string::npos) name[slash] = '.';
  const auto* method = google::protobuf::DescriptorPool::generated_pool()->FindMethodByName(name);
  if (!method) throw std::logic_error("oversizedPages: no method " + path);
  return *method;
}

// An absent field, a repeated one or one of another type reads as 0, which the handler then treats
// as not given.
int64_t integerField(const Message& message, const char* name) {
  const FieldDescriptor* field = message.GetDescriptor()->FindFieldByName(name);
  if (!field || field->is_repeated()) return 0;
  switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return message.GetReflection()->GetInt32(message, field);
    case FieldDescriptor::CPPTYPE_INT64:
      return message.GetReflection()->GetInt64(message, field);
    default:
      return 0;
  }
}

// Does nothing when the response has no such field, so responses without some of the counters work
// too. A value for a 32-bit field is narrowed to it.
void setIntegerField(Message& message, const char* name, int64_t value) {
  const FieldDescriptor* field = message.GetDescriptor()->FindFieldByName(name);
  if (!field || field->is_repeated()) return;
  switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      message.GetReflection()->SetInt32(&message, field, static_cast<int32_t>(value));
      break;
    case FieldDescriptor::CPPTYPE_INT64:
      message.GetReflection()->SetInt64(&message, field, value);
      break;
    default:
      break;
  }
}

// Takes the first match in the order the fields are declared, so a response with several repeated
// message fields gets its rows in the first one.
const FieldDescriptor& rowsField(const google::protobuf::Descriptor& response) {
  for (int i = 0; i < response.field_count(); ++i) {
    const FieldDescriptor* field = response.field(i);
    if (field->is_repeated() && field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) return *field;
  }
  throw std::logic_error("oversizedPages: " + response.full_name() + " has no repeated message field");
}

}  // namespace

FakeBackend::Handler oversizedPages(const std::string& path, FakeRowWriter write, OversizedPagesShape shape) {
  const google::protobuf::Descriptor* response = methodOf(path).output_type();
  const FieldDescriptor* rows = &rowsField(*response);
  // The generated pool and factory own the descriptors and the prototype for the life of the
  // program, so the handler may keep plain pointers to them.
  const Message* prototype = google::protobuf::MessageFactory::generated_factory()->GetPrototype(response);
  return [write = std::move(write), shape, rows, prototype](const FakeCall& call) {
    const int64_t page = std::max<int64_t>(integerField(*call.request, "page"), 1);
    const int64_t asked = integerField(*call.request, "limit");
    const int64_t limit = asked > 0 ? asked : 20;
    std::unique_ptr<Message> answer(prototype->New());
    const auto* reflection = answer->GetReflection();
    // Page 3 with limit 20 starts at index 40; with the default shape the rows then run from 40 to
    // 20039.
    const int64_t first = (page - 1) * limit;
    for (int i = 0; i < shape.rows; ++i) write(*reflection->AddMessage(answer.get(), rows), first + i);
    setIntegerField(*answer, "page", page);
    setIntegerField(*answer, "limit", limit);
    setIntegerField(*answer, "total", shape.claimedTotal.value_or(shape.claimedPages));
    setIntegerField(*answer, "total_pages", shape.claimedPages);
    return FakeReply::message(*answer);
  };
}

}  // namespace test
