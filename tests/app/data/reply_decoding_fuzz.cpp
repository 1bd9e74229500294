// Whatever bytes a service answers with, the call frame's decoding must end and must not crash: the pass
// over the wire that keeps the rows of each list's bound, the parse of what it kept, the support log's
// body and the conversion into models, for answers of every kind of list (a page asked, a poll's newest,
// lists no count names, lists of texts and numbers, a report's rows within rows). The first byte of an
// input picks the answer, the rest is its encoding. Besides not crashing:
//   - what the parser reads is never refused by the pass, and what the pass keeps of it parses;
//   - what is kept is never longer than what came, and no list keeps more than its bound;
//   - an answer the pass cuts nothing of parses to what the whole answer parses to (but for the fields
//     the schema does not name, which the pass leaves out);
//   - the answer read in pieces, as it comes off the wire, keeps exactly what it keeps read whole.
#include "api/pb/common.pb.h"
#include "api/pb/issues.pb.h"
#include "api/pb/notifications.pb.h"
#include "api/pb/root.pb.h"
#include "api/pb/talvex.pb.h"
#include "api/pb/units.pb.h"
#include "api/pb/ws_reports.pb.h"
#include "data/asked_rows.h"
#include "data/grpc_api_client_call.h"
#include "data/models/issues_models.h"
#include "data/models/notifications_models.h"
#include "data/models/talvex_models.h"
#include "data/models/user_models.h"
#include "data/models/ws_reports_models.h"
#include "domain/entities/issue.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <google/protobuf/stubs/logging.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// Every list of the message, at every depth, within its bound: `top` for the asked list at the top (of
// field number `asked`), the bound of a list for every other.
bool listsWithin(const Message& message, qint64 top, int asked) {
  const google::protobuf::Reflection* reflection = message.GetReflection();
  const google::protobuf::Descriptor* type = message.GetDescriptor();
  for (int i = 0; i < type->field_count(); ++i) {
    const FieldDescriptor* field = type->field(i);
    if (field->is_repeated()) {
      const int rows = reflection->FieldSize(message, field);
      if (rows > (field->number() == asked ? top : asked_rows::kListRowsBound)) return false;
      if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
      for (int n = 0; n < rows; ++n)
        if (!listsWithin(reflection->GetRepeatedMessage(message, field, n), top, 0)) return false;
    } else if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE &&
               reflection->HasField(message, field)) {
      if (!listsWithin(reflection->GetMessage(message, field), top, 0)) return false;
    }
  }
  return true;
}

// The message's encoding in one form for one content: fields in order, maps sorted, the fields the schema
// does not name left out (so that two messages of the same content, however they were sent, compare
// equal, bit for bit, a NaN too).
std::string canonical(Message& message) {
  message.DiscardUnknownFields();
  std::string out;
  {
    google::protobuf::io::StringOutputStream stream(&out);
    google::protobuf::io::CodedOutputStream coded(&stream);
    coded.SetSerializationDeterministic(true);
    message.SerializeToCodedStream(&coded);
  }
  return out;
}

// The bytes in pieces of `width`, with an empty piece now and then, as a reply may come off the wire.
std::vector<std::string_view> inPieces(std::string_view bytes, std::size_t width) {
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0; at < bytes.size(); at += width) {
    if (at % (3 * width) == 0) pieces.emplace_back();
    pieces.push_back(bytes.substr(at, width));
  }
  return pieces;
}

template <typename Reply, typename Convert>
void decode(std::string_view bytes, asked_rows::Bounds bounds, Convert convert) {
  const qint64 top = bounds.top > 0 ? bounds.top : asked_rows::kListRowsBound;
  const std::optional<asked_rows::Kept> kept = asked_rows::keep(bytes, Reply::descriptor(), bounds);
  Reply whole;
  const bool wholeParses = whole.ParseFromArray(bytes.data(), int(bytes.size()));
  if (wholeParses && !kept) std::abort();
  // What is kept of an answer that parses parses too (a text of broken UTF-8 in a row kept fails both).
  Reply reply;
  const bool keptParses = kept && reply.ParseFromString(kept->bytes);
  if (kept && kept->bytes.size() > bytes.size()) std::abort();
  if (wholeParses && !keptParses) std::abort();
  if (keptParses && !listsWithin(reply, top, asked_rows::askedList(Reply::descriptor()))) std::abort();
  if (wholeParses && keptParses && kept->carried.dropped == 0 && canonical(whole) != canonical(reply))
    std::abort();
  const std::optional<asked_rows::Kept> pieces =
      asked_rows::keep(inPieces(bytes, 1 + bytes.size() % 13), Reply::descriptor(), bounds);
  if (pieces.has_value() != kept.has_value()) std::abort();
  if (kept && (pieces->bytes != kept->bytes || pieces->carried.dropped != kept->carried.dropped))
    std::abort();
  grpc_api_detail::DecodedReply<Reply, Convert> decoded(convert, bounds, QStringLiteral("fuzz"));
  if (decoded.decode(bytes) != keptParses) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The library's own complaints (a text of broken UTF-8) are not the target's output.
  static const bool quiet = [] {
    google::protobuf::SetLogHandler(nullptr);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 9) {
    case 0:
      decode<zenmor::UsersListResponse>(bytes, {.top = 20}, [](const zenmor::UsersListResponse& reply) {
        return UsersListPaginatedDto::fromProto(reply);
      });
      break;
    case 1:
      decode<zenmor::PollIssueCommentsResponse>(bytes, {.top = kIssuePollNewComments, .newest = true},
                                                [](const zenmor::PollIssueCommentsResponse& reply) {
                                                  return IssueCommentPollDto::fromProto(reply);
                                                });
      break;
    case 2:
      decode<zenmor::IssueResponse>(
          bytes, {}, [](const zenmor::IssueResponse& reply) { return IssueModel::fromProto(reply.issue()); });
      break;
    case 3:
      decode<zenmor::NotificationsListResponse>(bytes, {.top = 8},
                                                [](const zenmor::NotificationsListResponse& reply) {
                                                  return NotificationsListDto::fromProto(reply);
                                                });
      break;
    case 4:
      decode<zenmor::BroadcastReportResponse>(
          bytes, {.top = 100},
          [](const zenmor::BroadcastReportResponse& reply, const asked_rows::Carried& carried) {
            BroadcastReportPageDto page = BroadcastReportPageDto::fromProto(reply);
            page.carried = carried.rowsOf(zenmor::BroadcastReportResponse::kUsersFieldNumber);
            return page;
          });
      break;
    case 5:
      decode<zenmor::TurnoverResponse>(bytes, {}, [](const zenmor::TurnoverResponse& reply) {
        return TurnoverResponseDto::fromProto(reply);
      });
      break;
    case 6:
      decode<zenmor::UUIDArrayResponse>(
          bytes, {}, [](const zenmor::UUIDArrayResponse& reply) { return textList(reply.ids()); });
      break;
    case 7:
      decode<zenmor::ListUnitIDResponse>(
          bytes, {}, [](const zenmor::ListUnitIDResponse& reply) { return qint64(reply.ids_size()); });
      break;
    default:
      // Times sent as texts: a number far from the epoch fails the conversion, which is kept for the
      // caller.
      decode<zenmor::TalvexConversionsListResponse>(bytes, {.top = 20},
                                                    [](const zenmor::TalvexConversionsListResponse& reply) {
                                                      return TalvexConversionsListDto::fromProto(reply);
                                                    });
      break;
  }
  return 0;
}
