#include <Kestravon/LoggingEventData.h>
#include <Kestravon/System.h>
#include <Kestravon/Testing/FakeProducer.h>

#include "device/NativeLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Kestravon;
using Kestravon::Testing::ScopedEnv;

namespace {

class RecordingLoggingEvent : public LoggingEvent {
 public:
  ~RecordingLoggingEvent() override { UnregisterFromAll(); }
  void OnLogEvent(LoggingEventDataPtr data) override {
    records.push_back(std::to_string(data->GetPriority()) + " " + data->GetCategoryName() + " " +
                      data->GetLogMessage());
    threadNames.push_back(data->GetThreadName());
    if (onRecord) onRecord();
  }
  std::vector<std::string> records;
  std::vector<std::string> threadNames;
  std::function<void()> onRecord;
};

class NativeLogging : public ::testing::Test {
 protected:
  ScopedEnv env_{"KESTRAVON_PRODUCERS", ""};
  SystemPtr system_ = System::GetInstance();
};

}  // namespace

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
  EXPECT_TRUE(a.records.empty());
  EXPECT_EQ(1u, b.records.size());
}

TEST_F(NativeLogging, ADestroyedEventIsNeverReached) {
  system_->SetLoggingEventPriorityLevel(LOG_LEVEL_DEBUG);
  RecordingLoggingEvent survivor;
  {
    RecordingLoggingEvent gone;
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
  first.onRecord = [&] {
    second.reset();                          // destroyed mid-dispatch: skipped
    system_->UnregisterLoggingEvent(first);  // itself: still gets this record
  };
  system_->RegisterLoggingEvent(first);
  system_->RegisterLoggingEvent(*second);
  system_->RegisterLoggingEvent(third);
  Detail::Log(LOG_LEVEL_INFO, "x");
  Detail::Log(LOG_LEVEL_INFO, "y");
  EXPECT_EQ(1u, first.records.size());
  EXPECT_EQ(2u, third.records.size());
}

TEST_F(NativeLogging, AFailingEventDoesNotStopTheOthers) {
  system_->SetLoggingEventPriorityLevel(LOG_LEVEL_DEBUG);
  RecordingLoggingEvent failing, other;
  failing.onRecord = [] { throw std::runtime_error("subscriber failed"); };
  system_->RegisterLoggingEvent(failing);
  system_->RegisterLoggingEvent(other);
  Detail::Log(LOG_LEVEL_INFO, "x");
  EXPECT_EQ(1u, other.records.size());
}

TEST(DeviceEventData, ReportsWhatTheLibrarySet) {
  struct Recorder : DeviceEvent {
    void OnDeviceEvent(GenICam::gcstring) override {}
  } event;
  EXPECT_EQ(0u, event.GetEventPayloadDataSize());
  EXPECT_EQ(nullptr, event.GetEventPayloadData());
  event.SetEventData(0x9001, "EventExposureEnd", {1, 2, 3});
  EXPECT_EQ(0x9001u, event.GetDeviceEventId());
  EXPECT_EQ("EventExposureEnd", event.GetDeviceEventName());
  EXPECT_EQ(3u, event.GetEventPayloadDataSize());
  EXPECT_EQ(2, event.GetEventPayloadData()[1]);
}
