/*
 * Follows log records from Detail::Log, past the system's priority level, to the registered
 * events. RecordingLoggingEvent is the shared probe: it stores a record as "priority category
 * message" and then runs a hook, through which tests register, destroy, throw or log in the middle
 * of a delivery. The first group of tests logs by hand; the second drives the library over a fake
 * producer and compares the records it writes about its own work. A test sets the level and
 * registers its events before it logs, since earlier records are not replayed.
 */
#include <Kestravon/Interface.h>
#include <Kestravon/LoggingEventData.h>
#include <Kestravon/System.h>
#include <Kestravon/Testing/FakeProducer.h>

#include "device/NativeLog.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Kestravon;
using Kestravon::Testing::InstallFakeProducer;
using Kestravon::Testing::ScopedEnv;

namespace {

class RecordingLoggingEvent : public LoggingEvent {
 public:
  // Unregisters here, while the vectors and the hook still exist; by the time a base destructor
  // runs, this class's members and override are gone.
  ~RecordingLoggingEvent() override { UnregisterFromAll(); }
  void OnLogEvent(LoggingEventDataPtr data) override {
    records.push_back(std::to_string(data->GetPriority()) + " " + data->GetCategoryName() + " " +
                      data->GetLogMessage());
    threadNames.push_back(data->GetThreadName());
    // Runs last, so the record is already stored when the hook throws or unregisters this event.
    if (onRecord) onRecord();
  }
  std::vector<std::string> records;
  std::vector<std::string> threadNames;
  std::function<void()> onRecord;
};

class NativeLogging : public ::testing::Test {
 protected:
  // Must stay above system_: members are initialised in declaration order, and the variable has to
  // be set before GetInstance runs.
  ScopedEnv env_{"KESTRAVON_PRODUCERS", ""};
  SystemPtr system_ = System::GetInstance();
};

}  // namespace

// A lower number is more severe: with the level at WARN (400), ERROR (300) and WARN pass and INFO
// (600) is dropped.
TEST_F(NativeLogging, RecordsPassingTheLevelReachRegisteredEvents) {
  RecordingLoggingEvent event;
  system_->RegisterLoggingEvent(event);
  system_->RegisterLoggingEvent(event);  // registered once
  system_->SetLoggingEventPriorityLevel(LOG_LEVEL_WARN);
  EXPECT_EQ(LOG_LEVEL_WARN, system_->GetLoggingEventPriorityLevel());

  Detail::Log(LOG_LEVEL_ERROR, "error");
  Detail::Log(LOG_LEVEL_WARN, "warn");
  Detail::Log(LOG_LEVEL_INFO, "info");
  system_->SetLoggingEventPriorityLevel(LOG_LEVEL_OFF);
  Detail::Log(LOG_LEVEL_FATAL, "off lets nothing through");

  // Comparing the whole list also shows that the second registration adds no duplicates and that
  // LOG_LEVEL_OFF stops even a fatal record.
  EXPECT_EQ((std::vector<std::string>{"300 Kestravon error", "400 Kestravon warn"}), event.records);
  ASSERT_FALSE(event.threadNames.empty());
  EXPECT_NE(std::string::npos, std::string("0123456789").find(event.threadNames[0][0])) << "a decimal thread id";
}

TEST_F(NativeLogging, UnregisterOneOrAll) {
  RecordingLoggingEvent a, b;
  system_->SetLoggingEventPriorityLevel(LOG_LEVEL_DEBUG);
  system_->RegisterLoggingEvent(a);
  system_->RegisterLoggingEvent(b);
  system_->UnregisterLoggingEvent(a);
  system_->UnregisterLoggingEvent(a);  // not registered: nothing happens
  Detail::Log(LOG_LEVEL_INFO, "one");
  system_->UnregisterAllLoggingEvents();
  Detail::Log(LOG_LEVEL_INFO, "two");
  // Only b was registered when "one" was logged, and nobody was for "two".
  EXPECT_TRUE(a.records.empty());
  EXPECT_EQ(1u, b.records.size());
}

TEST_F(NativeLogging, ADestroyedEventIsNeverReached) {
  system_->SetLoggingEventPriorityLevel(LOG_LEVEL_DEBUG);
  RecordingLoggingEvent survivor;
  {
    RecordingLoggingEvent gone;
    // Registered ahead of survivor, so a stale entry left by its destructor would be met before
    // survivor's turn.
    system_->RegisterLoggingEvent(gone);
    system_->RegisterLoggingEvent(survivor);
  }
  Detail::Log(LOG_LEVEL_INFO, "after");
  EXPECT_EQ(1u, survivor.records.size());
}

TEST_F(NativeLogging, AnEventMayUnregisterOrDestroyOthersDuringDelivery) {
  system_->SetLoggingEventPriorityLevel(LOG_LEVEL_DEBUG);
  RecordingLoggingEvent first;
  auto second = std::make_unique<RecordingLoggingEvent>();
  RecordingLoggingEvent third;
  // Runs during the delivery of "x", when second and third are still waiting for their turn.
  // Destroying second unregisters it from inside that delivery.
  first.onRecord = [&] {
    second.reset();                          // destroyed mid-dispatch: skipped
    system_->UnregisterLoggingEvent(first);  // itself: still gets this record
  };
  system_->RegisterLoggingEvent(first);
  system_->RegisterLoggingEvent(*second);
  system_->RegisterLoggingEvent(third);
  Detail::Log(LOG_LEVEL_INFO, "x");
  Detail::Log(LOG_LEVEL_INFO, "y");
  // "x" reaches first and third; "y" reaches third alone, because first has removed itself.
  EXPECT_EQ(1u, first.records.size());
  EXPECT_EQ(2u, third.records.size());
}

TEST_F(NativeLogging, AFailingEventDoesNotStopTheOthers) {
  system_->SetLoggingEventPriorityLevel(LOG_LEVEL_DEBUG);
  RecordingLoggingEvent failing, other;
  failing.onRecord = [] { throw std::runtime_error("subscriber failed"); };
  // Registered before other, so the exception is thrown before other has had the record.
  system_->RegisterLoggingEvent(failing);
  system_->RegisterLoggingEvent(other);
  Detail::Log(LOG_LEVEL_INFO, "x");
  EXPECT_EQ(1u, other.records.size());
}

TEST_F(NativeLogging, AnEventRegisteredDuringDeliveryGetsTheNextRecord) {
  system_->SetLoggingEventPriorityLevel(LOG_LEVEL_DEBUG);
  RecordingLoggingEvent first, late;
  // Runs for "x" and again for "y"; the second registration of late changes nothing, so late holds
  // "y" once.
  first.onRecord = [&] { system_->RegisterLoggingEvent(late); };
  system_->RegisterLoggingEvent(first);
  Detail::Log(LOG_LEVEL_INFO, "x");
  Detail::Log(LOG_LEVEL_INFO, "y");
  EXPECT_EQ((std::vector<std::string>{"600 Kestravon x", "600 Kestravon y"}), first.records);
  EXPECT_EQ(std::vector<std::string>{"600 Kestravon y"}, late.records);
}

// The hook logs at ERROR, which passes the DEBUG level, so the level is not what drops its record.
// That "y" still arrives shows the block ends with the delivery of "x".
TEST_F(NativeLogging, RecordsLoggedFromInsideADeliveryAreDropped) {
  system_->SetLoggingEventPriorityLevel(LOG_LEVEL_DEBUG);
  RecordingLoggingEvent event;
  // Logging again from the hook would otherwise deliver forever.
  event.onRecord = [&] { Detail::Log(LOG_LEVEL_ERROR, "from the hook"); };
  system_->RegisterLoggingEvent(event);
  Detail::Log(LOG_LEVEL_INFO, "x");
  Detail::Log(LOG_LEVEL_INFO, "y");
  EXPECT_EQ((std::vector<std::string>{"600 Kestravon x", "600 Kestravon y"}), event.records);
}

namespace {

// The library's own records about its work, over a fake producer.
class LibraryLogging : public ::testing::Test {
 protected:
  void SetUp() override {
    // The interface and its two cameras must exist before the system enumerates; the counts in the
    // expected records come from here.
    fake_->AddInterface("eth0", 2);
    system_ = System::GetInstance();
    system_->SetLoggingEventPriorityLevel(LOG_LEVEL_DEBUG);
    system_->RegisterLoggingEvent(event_);
  }
  ScopedEnv env_{"KESTRAVON_PRODUCERS", "fake"};
  // The name has to match the one in KESTRAVON_PRODUCERS, or the system would not pick this
  // producer.
  std::shared_ptr<Testing::FakeProducerState> fake_ = InstallFakeProducer("fake");
  RecordingLoggingEvent event_;
  SystemPtr system_;
};

}  // namespace

TEST_F(LibraryLogging, SignificantStepsAreLogged) {
  struct Case {
    const char* step;
    std::function<void()> run;
    std::vector<std::string> records;
  };
  // The cases share one system and run in this order. Shutting down must come last, as it leaves
  // system_ null.
  const Case cases[] = {
      {"interface enumeration",
       [&] { system_->GetInterfaces(); },
       {"700 Kestravon [System::GetInterfaces] 1 interface(s)"}},
      {"a camera list that changed, then one that did not",
       [&] {
         InterfacePtr iface = system_->GetInterfaces(false).GetByIndex(0);
         // Discards anything logged while fetching the interface, so that just the two updates are
         // compared. The first finds two new cameras and logs; the second finds the same list and
         // stays silent.
         event_.records.clear();
         iface->UpdateCameras();
         iface->UpdateCameras();
       },
       {"600 Kestravon [Interface::UpdateCameras] interface 'fake::eth0' has 2 camera(s)"}},
      {"an action command",
       [&] {
         std::array<ActionCommandResult, 4> results{};
         // Passes in the room in the results array, here 4.
         uint32_t size = static_cast<uint32_t>(results.size());
         system_->SendActionCommand(1, 1, 1, 0, &size, results.data());
       },
       {"700 Kestravon [System::GetInterfaces] 1 interface(s)",
        "700 Kestravon [SendActionCommand] interface 'eth0': 2 answer(s)"}},
      {"a failing producer",
       [&] {
         // Stays set for the rest of the test, which the shutdown case does not mind.
         fake_->failActionCommands = KESTRAVON_ERR_IO;
         EXPECT_THROW(system_->SendActionCommand(1, 1, 1), Exception);
       },
       {"700 Kestravon [System::GetInterfaces] 1 interface(s)",
        "300 Kestravon [ProducerHandle::Call] producer 'fake' failed: "}},
      {"shutting down",
       [&] { system_ = nullptr; },
       {"700 Kestravon [ProducerHandle::Shutdown] producer 'fake' shut down",
        "600 Kestravon [System] producers shut down"}},
  };
  for (const Case& c : cases) {
    event_.records.clear();
    c.run();
    // Each record starts with the expected text; a failure's own description follows.
    ASSERT_EQ(c.records.size(), event_.records.size()) << c.step;
    // The sizes are known to match here, so indexing both lists is in range.
    for (size_t i = 0; i < c.records.size(); ++i)
      EXPECT_EQ(c.records[i], event_.records[i].substr(0, c.records[i].size())) << c.step;
  }
}

TEST_F(LibraryLogging, AHookMayCallIntoTheLibrary) {
  // One element of value 1 means that the hook ran once and saw one interface. A nested record
  // that was delivered would run the hook again and add further elements.
  std::vector<size_t> seen;
  event_.onRecord = [&] { seen.push_back(system_->GetInterfaces(false).GetSize()); };
  system_->GetInterfaces();
  EXPECT_EQ(std::vector<size_t>{1}, seen) << "the enumeration inside the hook logs nothing more";
}
