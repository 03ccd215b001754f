/*
 * These tests check ResponsePathFor: every lower-case "pos" in a path, folder names included,
 * becomes "res", and a path without one gives no value.
 */
#include "request/response_path.h"

#include <gtest/gtest.h>

namespace morvento::request {
namespace {

TEST(ResponsePath, EveryPosBecomesRes) {
  EXPECT_EQ(ResponsePathFor("/in/pos/pedido_pos_1.json"), "/in/res/pedido_res_1.json");
  EXPECT_EQ(ResponsePathFor("C:\\posiciones\\pos001.txt"), "C:\\resiciones\\res001.txt");
}

TEST(ResponsePath, APathWithoutPosIsRefused) {
  EXPECT_FALSE(ResponsePathFor("/in/request.json").has_value());
  EXPECT_FALSE(ResponsePathFor("/in/POS.json").has_value());  // case-sensitive
}

}  // namespace
}  // namespace morvento::request
