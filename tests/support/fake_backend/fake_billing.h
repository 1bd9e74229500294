#pragma once

#include "fake_backend/fake_area.h"

#include <map>
#include <string>
#include <vector>

namespace zenmor {
class BalanceTransaction;
class BillingPlan;
}  // namespace zenmor

namespace test {

// BillingService per workspace: a balance (a decimal text with two places, "0.00" at first) that TopUp and
// TopDown change, each booking a transaction; transactions listed newest first, paged; plans, whose
// batch replies count the plans changed and carry one error text per unknown id (GetPlan of an unknown
// id answers NOT_FOUND, the single commands pass over it); one plan, basicPlanId, from the start;
// YooKassa payments whose check answers the status the test sets ("pending" at first, and for a payment
// it does not know); a payment checked as "succeeded" is credited once.
class FakeBilling : public FakeArea {
 public:
  explicit FakeBilling(FakeServiceState& state);
  ~FakeBilling() override;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  static constexpr const char* basicPlanId = "7f1c2d9e-0000-4000-8000-0000000000b1";

  // The status CheckYooKassaPayment answers for the payment from now on.
  void setPaymentStatus(const std::string& paymentId, const std::string& status);
  // The workspace's balance as the service would send it.
  std::string balance(const std::string& workspaceId);
  // Books a movement of the workspace's balance ("topup" when positive), as TopUp and TopDown do.
  void book(const std::string& workspaceId, const std::string& amount, const std::string& description = {});
  // A plan as the service keeps it; yields its id.
  std::string addPlan(const std::string& name, const std::string& price);

  struct Payment {
    std::string workspaceId;
    std::string amount;
    std::string status = "pending";
    bool credited = false;
  };
  struct Workspace {
    long long cents = 0;
    std::vector<zenmor::BalanceTransaction> transactions;  // oldest first
  };

 private:
  zenmor::BalanceTransaction _book(const std::string& workspaceId, const std::string& type, long long cents,
                                   const std::string& description, const std::string& userId);

  std::map<std::string, Workspace> _workspaces;  // all under the state's lock
  std::map<std::string, zenmor::BillingPlan> _plans;
  std::map<std::string, Payment> _payments;
};

}  // namespace test
