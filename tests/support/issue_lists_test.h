#pragma once

// The support issue lists against the fake: a member ("anna"), a root user ("olga") and an
// administrator without root ("ivan") of the service, all with the password "Secret-1", signed in as a
// user signs in; the issue broadcast and the inbox start empty and logout disposes the cached lists.

#include <string>

#include "support/sign_in_pages_test.h"

namespace test {

class IssueListsTest : public SignInPagesTest {
 protected:
  void SetUp() override;

  void signInAs(const char* email);
  // An issue of `reporter` in the fake, newest; yields its id.
  std::string addIssue(const std::string& reporter, const std::string& summary,
                       const std::string& status = "open");

  std::string anna = backend.state().addAccount(
      {.email = "anna@example.com", .password = "Secret-1", .name = "Анна", .acl = 8});
  std::string olga = backend.state().addAccount(
      {.email = "olga@example.com", .password = "Secret-1", .name = "Ольга", .acl = 2 | 8});
  std::string ivan = backend.state().addAccount(
      {.email = "ivan@example.com", .password = "Secret-1", .name = "Иван", .acl = 4});
};

}  // namespace test
