/*
 * Drives ManagedSystem against a fake producer and checks its answers, errors and lifetime. The
 * fixture's shared state works both ways: a test puts interfaces, device statuses or a failure
 * into it, calls the managed object, then reads back the recorded requests and the created and
 * shutdown counts. Those counts show when the one native system behind the managed objects begins
 * and ends.
 */
#include <Kestravon/Testing/FakeProducer.h>
#include <KestravonNET/KestravonNET.h>

#include <gtest/gtest.h>

using namespace KestravonNET;
using Kestravon::Testing::FakeProducerState;
using Kestravon::Testing::InstallFakeProducer;
using Kestravon::Testing::ScopedEnv;

namespace {

class ManagedSystemTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so env_ is in place before InstallFakeProducer runs,
  // and it is destroyed after fake_.
  ScopedEnv env_{"KESTRAVON_PRODUCERS", "fake"};
  std::shared_ptr<FakeProducerState> fake_ = InstallFakeProducer("fake");
};

}  // namespace

TEST_F(ManagedSystemTest, LibraryVersionIsFixedAndNewOnEveryCall) {
  ManagedSystem system;
  auto a = system.GetLibraryVersion();
  auto b = system.GetLibraryVersion();
  EXPECT_NE(a, b);
  EXPECT_EQ(1, a->major());
  EXPECT_EQ(15, a->minor());
  EXPECT_EQ(0, a->type());
  EXPECT_EQ(63, a->build());
  EXPECT_EQ(0, LibraryVersion().build()) << "a new record is zero";
}

TEST_F(ManagedSystemTest, ActionCommandWithoutTimePassesZeroAndGivesTheAnswers) {
  auto& iface = fake_->AddInterface("eth0", 2, 10, 20, 0xF);
  iface.devices[1].status = Kestravon::ACTION_COMMAND_STATUS_ACTION_LATE;
  ManagedSystem system;
  const auto results = system.SendActionCommand(10, 20, 0x1);
  // ASSERT stops the test here on a wrong count, since results[1] is indexed next.
  ASSERT_EQ(2u, results.size());
  EXPECT_EQ(0xC0A80001u, results[1]->DeviceAddress());
  EXPECT_EQ(ActionCommandStatus::ACTION_COMMAND_STATUS_ACTION_LATE, results[1]->Status());
  ASSERT_EQ(1u, fake_->actionCommands.size());
  EXPECT_EQ(0u, fake_->actionCommands[0].request.actionTime);
  EXPECT_EQ(100u, fake_->actionCommands[0].maxAnswers) << "the array's capacity";

  // The optional fourth argument is the action time. The fake appends each request, so this one is
  // entry 1.
  system.SendActionCommand(10, 20, 0x1, 987654321ull);
  EXPECT_EQ(987654321ull, fake_->actionCommands[1].request.actionTime);
  EXPECT_TRUE(system.SendActionCommand(11, 20, 0x1).empty()) << "no device answers another key";
}

TEST_F(ManagedSystemTest, ActionCommandReturnsAtMostOneHundredAnswers) {
  fake_->AddInterface("eth0", 80, 1, 1, 1);
  fake_->AddInterface("eth1", 70, 1, 1, 1);
  // 80 + 70 gives 150 matching devices, 50 more than the answer array holds, so the result must
  // stop at 100.
  fake_->answerTooMany = true;
  ManagedSystem system;
  EXPECT_EQ(100u, system.SendActionCommand(1, 1, 1).size());
}

TEST_F(ManagedSystemTest, ActionCommandNativeFailureKeepsItsCode) {
  fake_->AddInterface("eth0", 1);
  fake_->failActionCommands = Kestravon::KESTRAVON_ERR_TIMEOUT;
  ManagedSystem system;
  try {
    system.SendActionCommand(1, 1, 1);
    // Reached only when the call returns normally, which would mean the native error was lost.
    FAIL();
  } catch (const KestravonException& e) {
    EXPECT_EQ(Error::KESTRAVON_ERR_TIMEOUT, e.ErrorCode());
  }
}

TEST_F(ManagedSystemTest, DisposeTwiceIsHarmlessAndLaterCallsFailAsNullReferences) {
  ManagedSystem system;
  system.Dispose();
  system.Dispose();
  try {
    system.SendActionCommand(1, 1, 1);
    FAIL();
  } catch (const KestravonException& e) {
    EXPECT_EQ(Error::KESTRAVON_ERR_ERROR, e.ErrorCode());
    EXPECT_EQ("Object reference not set to an instance of an object.", e.Message());
  }
  // IsInUse must give the runtime's own exception type, whereas SendActionCommand above is caught
  // as a KestravonException with an error code.
  EXPECT_THROW(system.IsInUse(), Runtime::NullReferenceException);
  EXPECT_EQ(63, system.GetLibraryVersion()->build()) << "needs no handle";
  EXPECT_EQ(0, fake_->actionCommands.size()) << "nothing reached the native side";
}

TEST_F(ManagedSystemTest, TwoSystemsSideBySide) {
  fake_->AddInterface("eth0", 1);
  auto first = std::make_unique<ManagedSystem>();
  ManagedSystem second;
  EXPECT_EQ(1, fake_->created) << "both hold the one native system";
  EXPECT_FALSE(first->IsInUse());
  first->Dispose();
  // Destroying an already disposed object must not release again: that would take away the share
  // held by second, and shutdowns would already be 1.
  first.reset();
  EXPECT_EQ(0, fake_->shutdowns) << "the second handle keeps the native system alive";
  EXPECT_FALSE(second.IsInUse());
  EXPECT_EQ(1u, second.SendActionCommand(1, 1, 1).size());
  second.Dispose();
  EXPECT_EQ(1, fake_->shutdowns) << "dropping the last handle ends the native system";
}

TEST_F(ManagedSystemTest, TheDestructorReleasesTheHandle) {
  { ManagedSystem system; }
  EXPECT_EQ(1, fake_->shutdowns);
}
