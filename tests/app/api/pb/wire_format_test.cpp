// The wire form of messages whose encoding is easy to get wrong: exact bytes, written out by hand.

#include "api/pb/auth.pb.h"
#include "api/pb/common.pb.h"
#include "api/pb/documents.pb.h"
#include "api/pb/issues.pb.h"
#include "api/pb/root.pb.h"
#include "api/pb/units.pb.h"
#include "api/pb/workspaces.pb.h"
#include "api/pb/ws_units.pb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

namespace pb = google::protobuf;

// Writes two lower-case digits per byte, high half first, so the result compares as plain text
// with the expected strings.
std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  // The loop variable is unsigned because a signed char of 0x80 or more would shift to a negative
  // index into digits.
  for (unsigned char byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

// Inverse of hex() for an even number of digits: a last unpaired digit is dropped, and std::stoi
// throws on a pair that starts with no hex digit.
std::string unhex(const std::string& text) {
  std::string bytes;
  // Adding to i rather than subtracting from size() keeps empty text from wrapping the unsigned
  // length.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

zenmor::User userWithAcl(std::int64_t acl) {
  zenmor::User user;
  user.set_acl(acl);
  return user;
}

// One row of the table: make hides the concrete message type behind pb::Message, and hex must be
// lower-case to match hex().
struct Golden {
  const char* name;
  std::function<std::unique_ptr<pb::Message>()> make;
  const char* hex;
};

// M has to be named by the caller, since it cannot be deduced from a lambda; naming it also
// settles what auto& means in fill. Each call of the returned function builds and fills a new
// message.
template <typename M>
std::function<std::unique_ptr<pb::Message>()> message(std::function<void(M&)> fill) {
  return [fill] {
    auto m = std::make_unique<M>();
    fill(*m);
    return m;
  };
}

TEST(WireFormatTest, MessagesEncodeToTheExactBytesAndDecodeBackUnchanged) {
  const Golden cases[] = {
      {"unit ids are one packed list", message<zenmor::GetUnitBatchRequest>([](auto& m) {
         // 0a is field 1 with a length, 04 the byte count; 300 takes two bytes, ac 02, as 44 + 2 *
         // 128.
         m.add_ids(1);
         m.add_ids(2);
         m.add_ids(300);
       }),
       "0a040102ac02"},
      {"workspace unit ids are packed too",
       message<zenmor::DeleteWsUnitBatchRequest>([](auto& m) { m.add_ids(7); }), "0a0107"},
      {"acl -1 is ten bytes", message<zenmor::User>([](auto& m) { m = userWithAcl(-1); }),
       "30ffffffffffffffffff01"},
      {"acl INT64_MIN keeps bit 63",
       message<zenmor::User>([](auto& m) { m = userWithAcl(std::numeric_limits<std::int64_t>::min()); }),
       "3080808080808080808001"},
      {"acl INT64_MAX",
       message<zenmor::User>([](auto& m) { m = userWithAcl(std::numeric_limits<std::int64_t>::max()); }),
       "30ffffffffffffffff7f"},
      {"member acl change with the sign bit set", message<zenmor::UpdateMemberACLRequest>([](auto& m) {
         m.set_workspace_id("w");
         m.set_member_id("m");
         // A negative value is sent as 64 bits: nine bytes carry 63 one bits and the final 01
         // carries the sign bit.
         m.set_new_acl(-1);
       }),
       "0a017712016d18ffffffffffffffffff01"},
      {"optional int32 set to 0 goes out", message<zenmor::WsUnit>([](auto& m) { m.set_source_id(0); }),
       "2800"},
      {"optional int32 left unset stays out", message<zenmor::WsUnit>([](auto&) {}), ""},
      {"optional text set empty goes out", message<zenmor::DocumentMessage>([](auto& m) { m.set_note(""); }),
       "3a00"},
      {"optional text left unset stays out", message<zenmor::DocumentMessage>([](auto&) {}), ""},
      {"search of the user list is field 14", message<zenmor::ListUsersRequest>([](auto& m) {
         m.set_page(2);
         m.set_limit(20);
         // The tag is 14 * 8 + 2 = 114, or 72 in hex.
         m.set_search("ab");
       }),
       "0802101472026162"},
      {"issue skips field 11: resolvedBy is 12", message<zenmor::Issue>([](auto& m) {
         m.set_id("i");
         m.set_log_size(10);
         // The tag is 12 * 8 + 2 = 98, or 62 in hex; field 11 would give 5a.
         m.set_resolved_by("u");
       }),
       "0a0169500a620175"},
      {"a request without fields is empty", message<zenmor::LogoutRequest>([](auto&) {}), ""},
  };
  for (const Golden& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<pb::Message> built = c.make();
    EXPECT_EQ(hex(built->SerializeAsString()), c.hex);

    // Decoding the same bytes gives a message that encodes to them again: presence survives too.
    std::unique_ptr<pb::Message> decoded(built->New());
    // A failed parse ends the whole test, so the rows after it do not run.
    ASSERT_TRUE(decoded->ParseFromString(unhex(c.hex)));
    EXPECT_EQ(hex(decoded->SerializeAsString()), c.hex);
  }
}

TEST(WireFormatTest, PresenceOfOptionalFieldsIsReadBack) {
  zenmor::WsUnit withZero, without;
  // 28 is field 5 as a varint, followed by the value 0.
  ASSERT_TRUE(withZero.ParseFromString(unhex("2800")));
  // Zero bytes are a valid encoding of a message with nothing set.
  ASSERT_TRUE(without.ParseFromString(""));
  EXPECT_TRUE(withZero.has_source_id());
  EXPECT_EQ(withZero.source_id(), 0);
  EXPECT_FALSE(without.has_source_id());
}

TEST(WireFormatTest, UnpackedUnitIdsAreAccepted) {
  zenmor::ListUnitIDResponse reply;
  // Each id carries its own tag 08 (field 1, varint) instead of sharing one 0a block; parsers must
  // take both forms.
  ASSERT_TRUE(
      reply.ParseFromString(unhex("0801"
                                  "0802"
                                  "08ac02")));
  ASSERT_EQ(reply.ids_size(), 3);
  EXPECT_EQ(reply.ids(0), 1);
  EXPECT_EQ(reply.ids(1), 2);
  EXPECT_EQ(reply.ids(2), 300);
}

TEST(WireFormatTest, RepliesWithFieldsUnknownToTheClientDecode) {
  // Known fields around unknown ones of every wire type: varint 15, text 100, fixed32 20, fixed64 21,
  // and field 1 sent with a wire type the schema does not give it.
  zenmor::TokenPairResponse tokens;
  // The 0805 comes after the real field 1 and must not disturb "a"; field 2 comes last, so it is
  // read only if everything before it was skipped by its exact length.
  ASSERT_TRUE(
      tokens.ParseFromString(unhex("0a0161"
                                   "7807"
                                   "a2060378797a"
                                   "a50101020304"
                                   "a9010102030405060708"
                                   "0805"
                                   "120162")));
  EXPECT_EQ(tokens.access_token(), "a");
  EXPECT_EQ(tokens.refresh_token(), "b");

  // The same inside a nested message.
  zenmor::UserResponse reply;
  // The length 11 (hex) covers 3 + 3 + 11 bytes and has to change with the nested content.
  ASSERT_TRUE(
      reply.ParseFromString(unhex("0a11"  // user, 17 bytes
                                  "0a0175"
                                  "9003"  // field 50, varint 1
                                  "01"
                                  "30ffffffffffffffffff01")));
  // Checked first because user() on an unset field returns a default instance rather than failing.
  ASSERT_TRUE(reply.has_user());
  EXPECT_EQ(reply.user().id(), "u");
  EXPECT_EQ(reply.user().acl(), -1);
}

}  // namespace
