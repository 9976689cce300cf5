/*
 * Pins the exact text contextLine gives in its three cases.
 */
#include "context/context.h"

#include <gtest/gtest.h>

namespace vetkar {
namespace {

TEST(ContextLine, ShowsValueAndEntity) {
  // The non-empty id shows that an empty value alone decides the result.
  EXPECT_EQ(contextLine("person", "", "ignored"), "person: (not detected)\n");
  EXPECT_EQ(contextLine("machine", "buildbox", ""),
            "machine: buildbox (entity: no)\n");
  EXPECT_EQ(contextLine("project", "owner/tool", "tool"),
            "project: owner/tool (entity: yes, tool)\n");
}

}  // namespace
}  // namespace vetkar
