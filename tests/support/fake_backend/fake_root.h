#pragma once

#include "fake_backend/fake_area.h"

#include <map>
#include <string>

namespace test {

// RootService: the administration of the shared accounts, for callers holding the root or admin bit
// (others get PERMISSION_DENIED). Lists are ordered by e-mail and searched in e-mail and name; accounts
// carry their creation, change and block times; created accounts have no password until
// ChangePasswordAdmin sets one; a blocked account is refused at sign-in; avatars are kept by content
// id. Reading, changing and the password of an unknown account answer NOT_FOUND; blocking, unblocking
// and deletion, like their list forms, pass over unknown ids. UserService/DownloadAvatar answers the picture
// of the named account (the caller's when none is named); an account without one gets an empty answer.
class FakeRoot : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  // The bytes stored under an avatar's content id; none when there is no such avatar.
  std::optional<std::string> avatar(const std::string& avatarId);
  // Gives the account a picture (tests and the demo): stored under `avatarId`, or under the bytes'
  // content id when it is empty; the id used.
  std::string seedAvatar(const std::string& userId, const std::string& bytes, std::string avatarId = {});

 private:
  std::map<std::string, std::string> _avatars;  // content id → bytes, under the state's lock
};

}  // namespace test
