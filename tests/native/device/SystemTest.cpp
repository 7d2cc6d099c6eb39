/*
 * Exercises the system object over fake producers whose state the tests can inspect and steer. It
 * covers the lifetime of the shared system, the identity of interfaces, action commands with their
 * in/out answer count, and the way producer errors surface as exceptions. The last tests check how
 * an environment variable selects producers. That variable and the fake must be in place before
 * the first GetInstance, which creates the producers.
 */
#include <Kestravon/Interface.h>
#include <Kestravon/LoggingEventData.h>
#include <Kestravon/System.h>
#include <Kestravon/Testing/FakeProducer.h>

#include <gtest/gtest.h>

#include <array>

using namespace Kestravon;
using Kestravon::Testing::FakeProducerState;
using Kestravon::Testing::InstallFakeProducer;
using Kestravon::Testing::ScopedEnv;

namespace {

// A system over one fake producer; each test gets a new native system.
class SystemWithFakeProducer : public ::testing::Test {
 protected:
  ScopedEnv env_{"KESTRAVON_PRODUCERS", "fake"};
  // The test holds this state as well, so counters such as shutdowns can still be read after the
  // system is gone.
  std::shared_ptr<FakeProducerState> fake_ = InstallFakeProducer("fake");
};

}  // namespace

TEST_F(SystemWithFakeProducer, OneSystemPerProcessWhileHandlesLive) {
  SystemPtr a = System::GetInstance();
  SystemPtr b = System::GetInstance();
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(1, fake_->created);
  // Two handles share one system, so dropping the first must not shut anything down; only the
  // second does.
  a = nullptr;
  EXPECT_EQ(0, fake_->shutdowns) << "a handle is still alive";
  b = nullptr;
  EXPECT_EQ(1, fake_->shutdowns) << "the last handle shuts the producers down";
  SystemPtr c = System::GetInstance();
  EXPECT_EQ(2, fake_->created) << "a later call creates a new system";
}

TEST_F(SystemWithFakeProducer, InterfacesKeepTheirObjectAcrossEnumerations) {
  fake_->AddInterface("eth0");
  fake_->AddInterface("eth1");
  SystemPtr system = System::GetInstance();
  InterfaceList first = system->GetInterfaces();
  InterfaceList second = system->GetInterfaces(false);
  ASSERT_EQ(2u, first.GetSize());
  // Compares object addresses: a repeated enumeration returns the existing interface object, not
  // an equal new one.
  EXPECT_EQ(first.GetByIndex(0).get(), second.GetByIndex(0).get());
  EXPECT_EQ("fake::eth1", first.GetByIndex(1)->GetID());
  // Holding interface lists alone does not count as use.
  EXPECT_FALSE(system->IsInUse());
  try {
    // Two interfaces make 0 and 1 the valid indexes, so 2 is the first one past the end.
    first.GetByIndex(2);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(KESTRAVON_ERR_INVALID_INDEX, e.GetError());
  }
}

// A device answers when its group mask shares a bit with the requested one. 0x3 overlaps both 0x1
// and 0x2, so 3 + 4 = 7 devices answer.
TEST_F(SystemWithFakeProducer, ActionCommandsReachEveryInterfaceAndStopAtTheCapacity) {
  fake_->AddInterface("eth0", 3, /*deviceKey*/ 5, /*groupKey*/ 6, /*groupMask*/ 0x1);
  fake_->AddInterface("eth1", 4, 5, 6, 0x2);
  SystemPtr system = System::GetInstance();

  std::array<ActionCommandResult, 10> results{};
  // Holds the capacity on input and the number of answers on output, so it is set again before
  // each call.
  uint32_t count = results.size();
  system->SendActionCommand(5, 6, 0x3, 1234, &count, results.data());
  EXPECT_EQ(7u, count);
  EXPECT_EQ(0xC0A80000u, results[0].DeviceAddress);
  ASSERT_EQ(2u, fake_->actionCommands.size());
  EXPECT_EQ(1234u, fake_->actionCommands[0].request.actionTime);
  EXPECT_EQ(10u, fake_->actionCommands[0].maxAnswers);
  // 10 places less the 3 answers from eth0 leave 7.
  EXPECT_EQ(7u, fake_->actionCommands[1].maxAnswers) << "the second interface gets the room that is left";

  count = 5;
  system->SendActionCommand(5, 6, 0x3, 0, &count, results.data());
  // eth0 fills 3 of the 5 places and eth1 only the remaining 2, although 4 of its devices would
  // answer.
  EXPECT_EQ(5u, count);

  count = 10;
  system->SendActionCommand(5, 6, 0x4, 0, &count, results.data());
  EXPECT_EQ(0u, count) << "no device is in group 0x4";

  system->SendActionCommand(5, 6, 0x3);  // no answers wanted
  // The command that matched no device and the one without an answer array are still sent to both
  // interfaces.
  EXPECT_EQ(8u, fake_->actionCommands.size()) << "four commands, each on both interfaces";
}

TEST_F(SystemWithFakeProducer, ActionCommandNeverWritesPastTheCallersArray) {
  fake_->AddInterface("eth0", 8, 1, 1, 1);
  // Makes the fake return more answers than it was asked for, so the limit has to be enforced on
  // the library's side.
  fake_->answerTooMany = true;
  SystemPtr system = System::GetInstance();
  std::array<ActionCommandResult, 4> results{};
  ActionCommandResult guard{0xDEADBEEF, ACTION_COMMAND_STATUS_ERROR};
  std::array<ActionCommandResult, 5> withGuard{};
  // The fifth element lies just past the stated capacity of 4, so an overrun would change the
  // marker yet stay inside the array.
  withGuard[4] = guard;
  uint32_t count = 4;
  system->SendActionCommand(1, 1, 1, 0, &count, withGuard.data());
  EXPECT_EQ(4u, count);
  EXPECT_EQ(0xDEADBEEFu, withGuard[4].DeviceAddress);

  count = 4;
  try {
    // A count of 4 promises room that a null array cannot provide, so the call is rejected.
    system->SendActionCommand(1, 1, 1, 0, &count, nullptr);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(KESTRAVON_ERR_INVALID_PARAMETER, e.GetError());
  }
  (void)results;
}

TEST_F(SystemWithFakeProducer, ProducerFailuresReachTheCallerWithTheirCode) {
  fake_->AddInterface("eth0", 1);
  fake_->failActionCommands = KESTRAVON_ERR_TIMEOUT;
  SystemPtr system = System::GetInstance();
  uint32_t count = 1;
  ActionCommandResult result{};
  try {
    system->SendActionCommand(1, 1, 1, 0, &count, &result);
    FAIL();
  } catch (const Exception& e) {
    // The code set on the fake must arrive unchanged, not be replaced by a general error.
    EXPECT_EQ(KESTRAVON_ERR_TIMEOUT, e.GetError());
  }
}

TEST_F(SystemWithFakeProducer, AnInterfaceOutlivingItsSystemRefusesProducerCalls) {
  fake_->AddInterface("eth0", 1);
  InterfacePtr iface;
  {
    SystemPtr system = System::GetInstance();
    iface = system->GetInterfaces().GetByIndex(0);
    EXPECT_TRUE(iface->UpdateCameras());
    EXPECT_FALSE(iface->UpdateCameras()) << "nothing changed";
  }
  // The interface handle does not keep the system running. Its object still exists after the
  // block, but calls that need the producer are refused with an exception.
  try {
    iface->UpdateCameras();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(KESTRAVON_ERR_NOT_AVAILABLE, e.GetError());
  }
}

TEST(ProducerSelection, ParsesTheEnvironmentVariable) {
  struct Case {
    const char* value;
    std::vector<std::string> names;
  };
  // An unset variable selects "virtual". In the last case names are trimmed, the empty item is
  // dropped and the second "a" is ignored, which keeps the order of first appearance.
  const Case cases[] = {
      {nullptr, {"virtual"}},
      {"", {}},
      {"fake", {"fake"}},
      {" a , b,,a ,c ", {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    ScopedEnv env("KESTRAVON_PRODUCERS", c.value);
    // The null check is needed because a null char pointer must not be streamed as text.
    EXPECT_EQ(c.names, Producers::GetSelectedProducers()) << (c.value ? c.value : "(unset)");
  }
}

TEST(ProducerSelection, UnknownAndFailingProducersAreSkipped) {
  auto good = InstallFakeProducer("good");
  Producers::RegisterProducer(
      "broken", []() -> std::unique_ptr<Producers::IProducer> { throw std::runtime_error("cannot start"); });
  good->AddInterface("if0");
  // "nosuch" is not registered and the factory of "broken" throws. Neither may prevent "good",
  // which comes last, from supplying its one interface.
  ScopedEnv env("KESTRAVON_PRODUCERS", "nosuch,broken,good");
  SystemPtr system = System::GetInstance();
  EXPECT_EQ(1u, system->GetInterfaces().GetSize());
  EXPECT_TRUE(Producers::UnregisterProducer("broken"));
  // The result tells whether something was removed, so the second attempt gives false.
  EXPECT_FALSE(Producers::UnregisterProducer("broken"));
}
