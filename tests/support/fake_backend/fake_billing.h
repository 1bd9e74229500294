#pragma once

#include "fake_backend/fake_area.h"
#include "helpers/utils/decimal_text.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zenmor {
class BalanceTransaction;
class BillingPlan;
class Subscription;
class WorkspaceDetail;
}  // namespace zenmor

namespace test {

// BillingService per workspace: a subscription to one plan (Subscribe, of a plan it knows or not), a balance
// (a decimal text with two places, "0.00" at first, held exactly) that TopUp and TopDown change by a
// positive amount the service's money columns hold, eighteen digits with two after the point, the balance
// holding it once moved (else 40000 with the violation of "amount", nothing booked), each booking a
// transaction; transactions listed newest first, paged; plans, created and changed only with a price that
// is such an amount and not negative (else 40000 with the violation of "price"; 0 is a free plan), whose
// batch replies count the plans changed and carry one
// error text per unknown id (GetPlan of an unknown id answers NOT_FOUND, the single commands pass over it);
// the subscriptions a workspace has had (ListSubscriptions, the earlier ones cancelled) and its auto-renewal;
// one plan, basicPlanId, from the start; YooKassa payments whose check answers the status the test sets
// ("pending" at first, and for a payment it does not know); a payment checked as "succeeded" is credited
// once. Plans are listed by name, searched in name and description ignoring case, paged; the commands that
// change plans refuse callers without the root or admin bit (PERMISSION_DENIED, 40300).
class FakeBilling : public FakeArea {
 public:
  explicit FakeBilling(FakeServiceState& state);
  ~FakeBilling() override;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  static constexpr const char* basicPlanId = "7f1c2d9e-0000-4000-8000-0000000000b1";

  // The confirmation token the next CreateYooKassaPayment answers with (else one of its own).
  void setNextConfirmationToken(const std::string& token);
  // The status CheckYooKassaPayment answers for the payment from now on.
  void setPaymentStatus(const std::string& paymentId, const std::string& status);
  // How many plans the service keeps.
  int planCount();
  // The workspace's balance as the service would send it.
  std::string balance(const std::string& workspaceId);
  // Books a movement of the workspace's balance ("topup" when positive), as TopUp and TopDown do.
  void book(const std::string& workspaceId, const std::string& amount, const std::string& description = {});
  // A plan as the service keeps it (an id is made up when it has none); yields its id.
  std::string addPlan(zenmor::BillingPlan plan);
  // A plan as the service keeps it; yields its id.
  std::string addPlan(const std::string& name, const std::string& price,
                      std::optional<int> maxMembers = std::nullopt);
  // The workspace's subscription to the plan, as Subscribe makes it (a period of the plan's days, 30
  // without them); `expiresAtSeconds` since the epoch replaces its end (0: no end is sent).
  void subscribe(const std::string& workspaceId, const std::string& planId,
                 std::optional<int64_t> expiresAtSeconds = std::nullopt);
  // Writes what the workspace lists show of the workspace's billing: its subscription and plan, when it
  // has one, and its balance, once it has a balance record (a movement or a balance asked for).
  void writeDetail(const std::string& workspaceId, zenmor::WorkspaceDetail* detail);

  struct Payment {
    std::string workspaceId;
    std::string amount;
    std::string status = "pending";
    bool credited = false;
  };
  struct Workspace {
    decimal_text::Decimal balance;                         // exact, whatever its size
    std::vector<zenmor::BalanceTransaction> transactions;  // oldest first
    std::string planId;                                    // the subscribed plan; none when empty
    int64_t expiresAtSeconds = 0;
    bool autoRenew = false;                           // EnableAutoRenew / DisableAutoRenew
    std::vector<zenmor::Subscription> subscriptions;  // every subscription, oldest first
  };

 private:
  void _subscribe(const std::string& workspaceId, const std::string& planId,
                  std::optional<int64_t> expiresAtSeconds);
  zenmor::BalanceTransaction _book(const std::string& workspaceId, const std::string& type,
                                   const decimal_text::Decimal& change, const std::string& description,
                                   const std::string& userId);

  std::map<std::string, Workspace> _workspaces;  // all under the state's lock
  std::map<std::string, zenmor::BillingPlan> _plans;
  std::map<std::string, Payment> _payments;
  std::string _nextConfirmationToken;
};

}  // namespace test
