// What decoding an answer costs on a decoding thread, step by step: the pass over the wire that keeps the
// rows asked, the parse of what is kept, and the whole decoding of the call frame (pass, parse, the
// support log's body and the conversion into models). Answers of ordinary size and shape: a page of 100
// users, an issue with a thread of 1,000 comments, a turnover report of 10,000 rows; and a page of
// 2,000,000 tiny rows, cut to the 20 asked.
//
//   reply_decoding_benchmark [--benchmark_filter=...]
//
// Run in the plain tree (build/) with the schema's code of either size (optimize_for) to weigh them.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/reflection.h>

#include <benchmark/benchmark.h>

#include <string>

#include "api/pb/issues.pb.h"
#include "api/pb/root.pb.h"
#include "api/pb/ws_reports.pb.h"
#include "data/asked_rows.h"
#include "data/grpc_api_client_call.h"
#include "data/models/issues_models.h"
#include "data/models/user_models.h"
#include "data/models/ws_reports_models.h"
#include "support/hostile_answers.h"

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// Every field of the message set, texts of some tens of letters; `rows` entries in each list at the top
// and 2 in each list below it, four levels deep.
void fill(Message& message, int rows, int depth, int& counter) {
  const google::protobuf::Reflection* reflection = message.GetReflection();
  const google::protobuf::Descriptor* type = message.GetDescriptor();
  for (int i = 0; i < type->field_count(); ++i) {
    const FieldDescriptor* field = type->field(i);
    const int count = field->is_repeated() ? (depth == 0 ? rows : 2) : 1;
    for (int n = 0; n < count; ++n) {
      const std::string text = "Текст поля " + field->name() + " " + std::to_string(++counter);
      switch (field->cpp_type()) {
        case FieldDescriptor::CPPTYPE_STRING:
          field->is_repeated() ? reflection->AddString(&message, field, text)
                               : reflection->SetString(&message, field, text);
          break;
        case FieldDescriptor::CPPTYPE_INT32:
          field->is_repeated() ? reflection->AddInt32(&message, field, counter)
                               : reflection->SetInt32(&message, field, counter);
          break;
        case FieldDescriptor::CPPTYPE_INT64:
          field->is_repeated() ? reflection->AddInt64(&message, field, counter)
                               : reflection->SetInt64(&message, field, 1700000000 + counter);
          break;
        case FieldDescriptor::CPPTYPE_BOOL:
          field->is_repeated() ? reflection->AddBool(&message, field, true)
                               : reflection->SetBool(&message, field, true);
          break;
        case FieldDescriptor::CPPTYPE_DOUBLE:
          field->is_repeated() ? reflection->AddDouble(&message, field, counter)
                               : reflection->SetDouble(&message, field, counter);
          break;
        case FieldDescriptor::CPPTYPE_MESSAGE:
          if (depth < 4)
            fill(field->is_repeated() ? *reflection->AddMessage(&message, field)
                                      : *reflection->MutableMessage(&message, field),
                 rows, depth + 1, counter);
          break;
        default:
          break;
      }
      if (!field->is_repeated()) break;
    }
  }
}

template <typename Reply>
std::string filled(int rows) {
  Reply reply;
  int counter = 0;
  fill(reply, rows, 0, counter);
  return reply.SerializeAsString();
}

std::string usersPage() {
  static const std::string bytes = filled<zenmor::UsersListResponse>(100);
  return bytes;
}

std::string issueThread() {
  static const std::string bytes = [] {
    zenmor::IssueResponse answer;
    int counter = 0;
    fill(*answer.mutable_issue(), 2, 1, counter);
    for (int n = 0; n < 1000; ++n) fill(*answer.mutable_issue()->add_comments(), 2, 2, counter);
    return answer.SerializeAsString();
  }();
  return bytes;
}

std::string turnover() {
  static const std::string bytes = filled<zenmor::TurnoverResponse>(10000);
  return bytes;
}

std::string tinyPage() {
  static const std::string bytes = test::tinyRows(zenmor::UsersListResponse::descriptor(), 2000000);
  return bytes;
}

template <typename Reply>
void Keep(benchmark::State& state, std::string (*answer)(), qint64 asked) {
  const std::string bytes = answer();
  for (auto _ : state) {
    auto kept = asked_rows::keep(bytes, Reply::descriptor(), {.top = asked});
    benchmark::DoNotOptimize(kept);
  }
  state.SetBytesProcessed(state.iterations() * qint64(bytes.size()));
}

template <typename Reply>
void Parse(benchmark::State& state, std::string (*answer)(), qint64 asked) {
  const std::string kept = asked_rows::keep(answer(), Reply::descriptor(), {.top = asked})->bytes;
  for (auto _ : state) {
    Reply reply;
    benchmark::DoNotOptimize(reply.ParseFromString(kept));
  }
  state.SetBytesProcessed(state.iterations() * qint64(kept.size()));
}

template <typename Reply, typename Convert>
void Decode(benchmark::State& state, std::string (*answer)(), qint64 asked, Convert convert) {
  const std::string bytes = answer();
  for (auto _ : state) {
    grpc_api_detail::DecodedReply<Reply, Convert> decoded(convert, {.top = asked}, QStringLiteral("bench"));
    benchmark::DoNotOptimize(decoded.decode(bytes));
  }
  state.SetBytesProcessed(state.iterations() * qint64(bytes.size()));
}

const auto users = [](const zenmor::UsersListResponse& reply) {
  return UsersListPaginatedDto::fromProto(reply);
};
const auto issue = [](const zenmor::IssueResponse& reply) { return IssueModel::fromProto(reply.issue()); };
const auto report = [](const zenmor::TurnoverResponse& reply) {
  return TurnoverResponseDto::fromProto(reply);
};

template <typename Reply, typename Convert>
void registerAnswer(const char* name, std::string (*answer)(), qint64 asked, Convert convert,
                    benchmark::TimeUnit unit) {
  const std::string stem(name);
  benchmark::RegisterBenchmark(("Keep/" + stem).c_str(), [=](benchmark::State& state) {
    Keep<Reply>(state, answer, asked);
  })->Unit(unit);
  benchmark::RegisterBenchmark(("Parse/" + stem).c_str(), [=](benchmark::State& state) {
    Parse<Reply>(state, answer, asked);
  })->Unit(unit);
  benchmark::RegisterBenchmark(("Decode/" + stem).c_str(), [=](benchmark::State& state) {
    Decode<Reply>(state, answer, asked, convert);
  })->Unit(unit);
}

}  // namespace

int main(int argc, char** argv) {
  registerAnswer<zenmor::UsersListResponse>("users_100", usersPage, 100, users, benchmark::kMicrosecond);
  registerAnswer<zenmor::IssueResponse>("issue_1000", issueThread, 0, issue, benchmark::kMicrosecond);
  registerAnswer<zenmor::TurnoverResponse>("turnover_10000", turnover, 0, report, benchmark::kMillisecond);
  registerAnswer<zenmor::UsersListResponse>("tiny_2000000", tinyPage, 20, users, benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
