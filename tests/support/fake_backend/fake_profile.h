#pragma once

#include "fake_backend/fake_area.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace test {

// UserService (the caller's own account: name, password, avatar, blocking it) and the e-mail
// verification of AuthService. ChangePassword refuses a wrong old password of an account that has one
// and a weak new password (fewer than 4 characters, or without a letter or a digit). Avatars are kept by
// content id (SHA-256 of the bytes, hex); DownloadAvatar also finds the avatars the administration
// uploaded. ResendVerificationEmail issues one code per address (the next code set, "123456" at first;
// a new request issues it again), as a registration does (FakeAccounts), and answers alike for unknown
// addresses; VerifyEmail accepts only the address's code (the next code while none was issued) and marks
// the account's address verified. Where the service mails a code, the fake tells its listener.
class FakeProfile : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  // The code the next ResendVerificationEmail issues.
  void setNextVerificationCode(const std::string& code);
  // The code issued for the address (lower-cased), if any.
  std::optional<std::string> issuedCode(const std::string& email);
  // Issues the address its code, as the service mails one.
  void issueCode(const std::string& email);
  // Told of every code issued (the address lower-cased, the code), on the thread that answers the call;
  // the demo prints them, since it mails nothing.
  using CodeListener = std::function<void(const std::string& email, const std::string& code)>;
  void setCodeListener(CodeListener listener);
  // Stores an avatar for the account, as UploadAvatar does; yields its content id.
  std::string setAvatar(const std::string& userId, const std::string& bytes);

 private:
  std::optional<FakeReply> _downloadAvatar(const FakeCall& call, const FakeCaller& caller);

  CodeListener _codeListener;
  std::string _nextCode = "123456";
  std::map<std::string, std::string> _codes;    // lower-cased address → code, under the state's lock
  std::map<std::string, std::string> _avatars;  // content id → bytes, under the state's lock
};

}  // namespace test
