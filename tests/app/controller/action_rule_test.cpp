/*
 * Runs a table of rules through ActionRule::allows and compares each answer with the expected
 * flag. A case pairs a rule with the rights held, which may be unknown, and a selected count. An
 * empty rule passes even with unknown rights, while a rule that names bits does not. SCOPED_TRACE
 * puts the case's name into a failure, and the loop goes on to the remaining cases.
 */
#include <gtest/gtest.h>

#include "controller/action_rule.h"

namespace {

using Selection = ActionRule::Selection;

TEST(ActionRuleTest, RightsAndSelectionBothDecide) {
  const std::optional<Acl> owner = Acl::fromBits({3});
  // Holds 1 and 2 but not 3, so the case with anyBits {3} and allBits {1} meets one half and
  // misses the other.
  const std::optional<Acl> managerAndAssistant = Acl::fromBits({1, 2});
  const std::optional<Acl> unknown = std::nullopt;
  struct Case {
    const char* name;
    ActionRule rule;
    std::optional<Acl> held;
    qsizetype selected;
    bool expected;
  } cases[] = {
      {"no condition, no rights known", {}, unknown, 0, true},
      {"any bit held", {.anyBits = {1, 3}}, owner, 0, true},
      {"none of the bits held", {.anyBits = {1, 2}}, owner, 0, false},
      {"bits needed, rights unknown", {.anyBits = {1}}, unknown, 0, false},
      {"all bits held", {.allBits = {1, 2}}, managerAndAssistant, 0, true},
      {"one of all missing", {.allBits = {1, 3}}, managerAndAssistant, 0, false},
      {"any and all together", {.anyBits = {3}, .allBits = {1}}, managerAndAssistant, 0, false},
      {"needs a selection, none", {.selection = Selection::atLeastOne}, owner, 0, false},
      {"needs a selection, several", {.selection = Selection::atLeastOne}, owner, 4, true},
      {"exactly one, one", {.selection = Selection::exactlyOne}, owner, 1, true},
      {"exactly one, two", {.selection = Selection::exactlyOne}, owner, 2, false},
      {"rights fail before the selection",
       {.anyBits = {1}, .selection = Selection::exactlyOne},
       owner,
       1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rule.allows(c.held, c.selected), c.expected);
  }
}

}  // namespace
