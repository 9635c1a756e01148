// The SNMP agent on datagrams that no well-behaved manager sends.
#include <gtest/gtest.h>

#include <random>

#include "host/net/snmp/agent.h"

namespace tests {
namespace {

using host::snmp::Octets;
using port::SnmpError;
using port::SnmpType;
using port::SnmpValue;

std::size_t values_written = 0;

constexpr port::MibObject kObjects[] = {
    {1, SnmpType::integer, [] { return SnmpValue{.number = -129}; },
     [](const SnmpValue&) { return SnmpError::noError; }},
    {2, SnmpType::octet_string, [] { return SnmpValue{.text = std::string(200, 'x').c_str()}; },
     [](const SnmpValue&) { return SnmpError::noError; }},
    {3, SnmpType::ip_address, [] { return SnmpValue{}; },
     [](const SnmpValue&) { return SnmpError::noError; }},
};
constexpr port::MibGroup kGroups[] = {{9, kObjects, [](std::span<const port::MibWrite> writes) {
                                         values_written += writes.size();
                                         return writes.size();
                                       }}};

Octets element(std::uint8_t tag, const std::vector<Octets>& parts) {
  Octets whole;
  for (const Octets& part : parts) whole.insert(whole.end(), part.begin(), part.end());
  const auto high = static_cast<std::uint8_t>(whole.size() >> 8U);
  const auto low = static_cast<std::uint8_t>(whole.size());
  Octets head{tag, low};
  if (whole.size() > 127) head = high == 0 ? Octets{tag, 0x81, low} : Octets{tag, 0x82, high, low};
  whole.insert(whole.begin(), head.begin(), head.end());
  return whole;
}

/// Of 1.3.9.object.0
Octets binding(std::uint8_t object, const Octets& value = {5, 0}) {
  return element(0x30, {{6, 4, 0x2B, 9, object, 0}, value});
}

Octets message(std::uint8_t type, const std::vector<Octets>& bindings, std::uint8_t status = 0,
               std::uint8_t index = 0, std::uint8_t version = 1) {
  const Octets numbers{2, 1, 77, 2, 1, status, 2, 1, index};
  return element(0x30,
                 {{2, 1, version, 4, 1, 'c'}, element(type, {numbers, element(0x30, bindings)})});
}

constexpr std::uint8_t kGet = 0xA0;
constexpr std::uint8_t kResponse = 0xA2;
constexpr std::uint8_t kSet = 0xA3;
constexpr std::uint8_t kBulk = 0xA5;

class SnmpAgent : public testing::Test {
 protected:
  SnmpAgent() {
    agent.add_subtree(std::array{1U, 3U}, kGroups);
    agent.add_community("c", port::SnmpAccess::read_write);
  }

  host::snmp::Agent agent;
};

TEST_F(SnmpAgent, AnswersOnlyWholeRequestsOfItsVersions) {
  const Octets request = message(kGet, {binding(1)});
  EXPECT_EQ(agent.answer(request), message(kResponse, {binding(1, {2, 2, 0xFF, 0x7F})}));

  for (auto end = request.begin(); end != request.end(); ++end) {
    EXPECT_EQ(agent.answer(Octets(request.begin(), end)), Octets{});
  }
  // Two agents that answered answers would never stop.
  EXPECT_EQ(agent.answer(message(kResponse, {binding(1)})), Octets{});
  EXPECT_EQ(agent.answer(message(kGet, {binding(1)}, 0, 0, 3)), Octets{});
  EXPECT_EQ(agent.answer(message(kBulk, {binding(1)}, 0, 1, 0)), Octets{});
}

TEST_F(SnmpAgent, RefusesAValueThatWouldHaveToBeCut) {
  const std::pair<Octets, std::uint8_t> cases[] = {
      {binding(1, {2, 5, 1, 0, 0, 0, 1}), 10},
      {binding(2, element(4, {Octets(256, 'x')})), 8},
      {binding(3, {0x40, 5, 1, 2, 3, 4, 5}), 8},
  };
  const std::size_t written_before = values_written;
  for (const auto& [bad, error] : cases) {
    const std::vector bindings{binding(1, {2, 1, 0}), bad};
    EXPECT_EQ(agent.answer(message(kSet, bindings)), message(kResponse, bindings, error, 2));
  }
  EXPECT_EQ(values_written, written_before);
}

TEST_F(SnmpAgent, KeepsItsAnswersWithinOneFrame) {
  const Octets long_text = binding(2, element(4, {Octets(200, 'x')}));
  EXPECT_EQ(agent.answer(message(kGet, std::vector(7, binding(2)))), message(kResponse, {}, 1));
  EXPECT_EQ(agent.answer(message(kBulk, std::vector(20, binding(1)), 0, 127)),
            message(kResponse, std::vector(6, long_text)));
}

TEST_F(SnmpAgent, AnswersDamagedRequestsSoundlyOrNotAtAll) {
  const Octets sound[] = {
      message(kBulk, {binding(0), binding(1), binding(2)}, 1, 3),
      message(kSet, {binding(1, {2, 1, 0}), binding(2, {4, 1, 'x'}), binding(3, {0x44, 1, 0x9F})}),
  };
  std::minstd_rand random(1);
  int answered = 0;
  for (int round = 0; round < 20'000; ++round) {
    Octets request = sound[round % 2];
    for (int hit = 0; hit <= round % 3; ++hit) {
      request[random() % request.size()] = static_cast<std::uint8_t>(random());
    }
    const Octets answer = agent.answer(request);
    if (answer.empty()) continue;
    ++answered;
    ASSERT_TRUE(host::snmp::decode(answer)) << testing::PrintToString(request);
  }
  EXPECT_GT(answered, 1000);
}

}  // namespace
}  // namespace tests
