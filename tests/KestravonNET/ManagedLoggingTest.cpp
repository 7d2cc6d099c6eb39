/*
 * Logs through the process-wide ManagedLogger and through a ManagedSystem, and checks which
 * subscribers get each record. ManagedLogging covers the object layer's own records and gathers in
 * g_service what the logging service forwards; its TearDown puts the shared logger back, since
 * that logger outlives a test. SystemLogging adds a fake producer and a system object, whose
 * registrations go to both the native system and the logger. Native records are filtered by the
 * native level, the object layer's records by the logger's threshold.
 */
#include <CPPLogger/Logger.h>
#include <Kestravon/System.h>
#include <Kestravon/Testing/FakeProducer.h>
#include <KestravonNET/KestravonNET.h>
#include <KestravonNET/ManagedLogger.h>

#include <gtest/gtest.h>
#include <log4cpp/LoggingEvent.hh>

#include <pwd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace KestravonNET;
using Kestravon::Testing::InstallFakeProducer;
using Kestravon::Testing::ScopedEnv;
using Level = ManagedLoggingLevel;

namespace {

class RecordingSubscriber : public ManagedLoggingEvent {
 public:
  void OnLogEvent(std::shared_ptr<ManagedLoggingEventData> loggingEvent) override {
    // Stored before the hook runs, so a subscriber whose hook throws still shows the record it
    // received.
    records.push_back(loggingEvent);
    if (onRecord) onRecord(*loggingEvent);
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const auto& record : records) messages.push_back(record->Message());
    return messages;
  }
  // Holds the shared records themselves, so a test can check that two subscribers were given the
  // same object.
  std::vector<std::shared_ptr<ManagedLoggingEventData>> records;
  // Empty unless a test sets it; then it runs inside the delivery and may throw or change the
  // subscriptions.
  std::function<void(const ManagedLoggingEventData&)> onRecord;
};

// What reached the logging service's forwarding categories: "<category> <priority> <message>".
std::vector<std::string> g_service;
// The callback writes to a global because it is a plain function with no object to write to. A
// warning "x" becomes "KestravonNET 400 x".
void RecordService(const log4cpp::LoggingEvent& event) {
  g_service.push_back(event.categoryName + " " + std::to_string(event.priority) + " " + event.message);
}

// The kernel's number for the calling thread in decimal, not the pthread handle.
std::string ThisThreadId() { return std::to_string(static_cast<long>(::syscall(SYS_gettid))); }

bool IsDecimal(const std::string& text) {
  // The empty test is needed, because a search in an empty string finds no wrong character and
  // would pass.
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

class ManagedLogging : public ::testing::Test {
 protected:
  // Starts with an empty list and one callback. TearDown clears the callbacks; otherwise the next
  // test would add a second one and see each forwarded record twice.
  void SetUp() override {
    g_service.clear();
    CPPLogger::Logger::AddLogCallback(RecordService);
  }
  void TearDown() override {
    // Subscribers and threshold belong to the singleton, so whatever a test leaves there would
    // reach the next one. DEBUG is also the initial threshold that the first test expects.
    logger_.UnregisterLoggingEvent();
    logger_.SetLoggingCallbackPriority(Level::LOG_LEVEL_DEBUG);
    CPPLogger::Logger::ClearLogCallbacks();
  }
  ManagedLogger& logger_ = ManagedLogger::Instance();
};

}  // namespace

TEST_F(ManagedLogging, TheThresholdDecidesWhatSubscribersGetAndTheServiceGetsEverything) {
  EXPECT_EQ(Level::LOG_LEVEL_DEBUG, logger_.GetLoggingCallbackPriority()) << "the initial threshold";
  struct Case {
    Level threshold;
    Level level;
    bool reachesSubscribers;
  };
  // A record passes when its number is not above the threshold's: FATAL passes at ERROR, while
  // WARN (400) does not pass at ERROR (300). OFF as a threshold lets nothing through, not even a
  // record whose own level is OFF.
  const Case cases[] = {
      {Level::LOG_LEVEL_DEBUG, Level::LOG_LEVEL_DEBUG, true}, {Level::LOG_LEVEL_DEBUG, Level::LOG_LEVEL_NOTSET, false},
      {Level::LOG_LEVEL_ERROR, Level::LOG_LEVEL_FATAL, true}, {Level::LOG_LEVEL_ERROR, Level::LOG_LEVEL_ERROR, true},
      {Level::LOG_LEVEL_ERROR, Level::LOG_LEVEL_WARN, false}, {Level::LOG_LEVEL_OFF, Level::LOG_LEVEL_FATAL, false},
      {Level::LOG_LEVEL_OFF, Level::LOG_LEVEL_DEBUG, false},  {Level::LOG_LEVEL_OFF, Level::LOG_LEVEL_OFF, false},
      {Level::LOG_LEVEL_DEBUG, Level::LOG_LEVEL_OFF, true},
  };
  for (const Case& c : cases) {
    auto subscriber = std::make_shared<RecordingSubscriber>();
    logger_.RegisterLoggingEvent(subscriber);
    logger_.SetLoggingCallbackPriority(c.threshold);
    EXPECT_EQ(c.threshold, logger_.GetLoggingCallbackPriority());
    // Emptied for each case, so the comparison below sees the one record of this case.
    g_service.clear();
    const int level = static_cast<int>(c.level);
    logger_.log(c.level, ManagedLogType::KESTRAVONNET, "record");
    EXPECT_EQ(c.reachesSubscribers ? 1u : 0u, subscriber->records.size())
        << static_cast<int>(c.threshold) << "/" << level;
    // The service forwards what its categories' priority (debug) lets through.
    if (level <= static_cast<int>(Level::LOG_LEVEL_DEBUG)) {
      // Expected whatever the threshold of the case, even OFF: the threshold governs subscribers
      // and not the service.
      EXPECT_EQ(std::vector<std::string>{"KestravonNET " + std::to_string(level) + " record"}, g_service) << level;
    }
    logger_.UnregisterLoggingEvent(subscriber);
  }
}

TEST_F(ManagedLogging, ABindingRecordDescribesTheCallAndItsThread) {
  auto subscriber = std::make_shared<RecordingSubscriber>();
  logger_.RegisterLoggingEvent(subscriber);
  // The two readings enclose the calls, so each timestamp can be checked without knowing the exact
  // time.
  const Runtime::LocalDateTime before = Runtime::LocalNow();
  logger_.log(Level::LOG_LEVEL_INFO, ManagedLogType::KESTRAVONNET, "caf\xC3\xA9");
  // Takes the overload for numbers, whose record carries the decimal text "42".
  logger_.log(Level::LOG_LEVEL_DEBUG, ManagedLogType::KESTRAVONNET, 42u);
  // Shared, so the check further down can ask for this very object and not for an equal one.
  auto error = std::make_shared<const Runtime::InvalidOperationException>("attached");
  logger_.log(Level::LOG_LEVEL_ERROR, ManagedLogType::KESTRAVONNET, "with an error", error);
  const Runtime::LocalDateTime after = Runtime::LocalNow();

  // Guards the indexing below, which reads records 0 to 2.
  ASSERT_EQ(3u, subscriber->records.size());
  EXPECT_EQ((std::vector<std::string>{"caf\xC3\xA9", "42", "with an error"}), subscriber->Messages());
  EXPECT_EQ(
      (std::vector<std::string>{"KestravonNET 600 caf\xE9", "KestravonNET 700 42", "KestravonNET 300 with an error"}),
      g_service)
      << "the service gets the text in the native code page";
  // Looked up from the effective user id, independently of the logger, as the name each record
  // should carry.
  const struct passwd* user = ::getpwuid(::geteuid());
  for (const auto& record : subscriber->records) {
    EXPECT_EQ("KestravonNET", record->Logger());
    EXPECT_EQ(ThisThreadId(), record->TheadName());
    EXPECT_EQ("", record->Domain());
    ASSERT_NE(nullptr, user);
    EXPECT_EQ(user->pw_name, record->UserName());
    ASSERT_NE(nullptr, record->Timestamp());
    EXPECT_LE(before, *record->Timestamp());
    EXPECT_GE(after, *record->Timestamp());
  }
  EXPECT_EQ(Level::LOG_LEVEL_DEBUG, subscriber->records[1]->Level());
  EXPECT_EQ(nullptr, subscriber->records[0]->ExceptionObject());
  EXPECT_EQ(nullptr, subscriber->records[1]->ExceptionObject());
  EXPECT_EQ(error, subscriber->records[2]->ExceptionObject());

  // The record's stack reaches this test, with its source file wherever the
  // build carries debug information (a test's own capture shows whether it does).
  const auto fromThisFile = [](const Runtime::StackTrace& trace) {
    for (const Runtime::StackFrame& frame : trace.GetFrames())
      if (frame.GetFileName().find("ManagedLoggingTest.cpp") != std::string::npos) return true;
    return false;
  };
  const Runtime::StackTrace trace = subscriber->records[0]->StackTrace();
  EXPECT_GT(trace.FrameCount(), 0);
  // Compares the two answers instead of demanding true, so a build without source files in its
  // traces passes as long as both captures lack them.
  EXPECT_EQ(fromThisFile(Runtime::StackTrace::Capture()), fromThisFile(trace)) << trace.ToString();
}

TEST_F(ManagedLogging, SubscribersAreHeldOnceAndInOrder) {
  auto first = std::make_shared<RecordingSubscriber>();
  auto second = std::make_shared<RecordingSubscriber>();
  std::vector<std::string> order;
  first->onRecord = [&](const ManagedLoggingEventData&) { order.push_back("first"); };
  second->onRecord = [&](const ManagedLoggingEventData&) { order.push_back("second"); };
  logger_.RegisterLoggingEvent(first);
  logger_.RegisterLoggingEvent(second);
  // Registered a second time on purpose. Had the list kept it twice, the order would read first,
  // second, first.
  logger_.RegisterLoggingEvent(first);
  logger_.log(Level::LOG_LEVEL_DEBUG, ManagedLogType::KESTRAVONNET, "one");
  EXPECT_EQ((std::vector<std::string>{"first", "second"}), order);
  // Pointer comparison: one record object is built per call and shared by the subscribers.
  EXPECT_EQ(first->records[0], second->records[0]) << "every subscriber gets the same record";

  logger_.UnregisterLoggingEvent(first);
  logger_.UnregisterLoggingEvent(first);  // no longer there: nothing happens
  logger_.log(Level::LOG_LEVEL_DEBUG, ManagedLogType::KESTRAVONNET, "two");
  // The form without an argument empties the list, so "three" reaches neither subscriber.
  logger_.UnregisterLoggingEvent();
  logger_.log(Level::LOG_LEVEL_DEBUG, ManagedLogType::KESTRAVONNET, "three");
  EXPECT_EQ(std::vector<std::string>{"one"}, first->Messages());
  EXPECT_EQ((std::vector<std::string>{"one", "two"}), second->Messages());
}

TEST_F(ManagedLogging, ASubscriberMayChangeTheListFromItsHook) {
  auto late = std::make_shared<RecordingSubscriber>();
  auto once = std::make_shared<RecordingSubscriber>();
  auto after = std::make_shared<RecordingSubscriber>();
  // Removes and adds entries while the list is being served. The dispatch under way must not
  // notice: "after" still gets the first record and "late" does not. The captures are by
  // reference, since a copy of the shared pointer in its own hook would keep the subscriber alive
  // for ever.
  once->onRecord = [&](const ManagedLoggingEventData&) {
    logger_.UnregisterLoggingEvent(once);
    logger_.RegisterLoggingEvent(late);
  };
  logger_.RegisterLoggingEvent(once);
  logger_.RegisterLoggingEvent(after);
  logger_.log(Level::LOG_LEVEL_DEBUG, ManagedLogType::KESTRAVONNET, "first");
  logger_.log(Level::LOG_LEVEL_DEBUG, ManagedLogType::KESTRAVONNET, "second");
  EXPECT_EQ(std::vector<std::string>{"first"}, once->Messages());
  EXPECT_EQ((std::vector<std::string>{"first", "second"}), after->Messages());
  EXPECT_EQ(std::vector<std::string>{"second"}, late->Messages()) << "changes apply from the next record";
}

TEST_F(ManagedLogging, ASubscribersErrorStopsTheDispatchAndReachesTheCaller) {
  auto failing = std::make_shared<RecordingSubscriber>();
  auto later = std::make_shared<RecordingSubscriber>();
  // An error from a subscriber passes through log to the caller, and those registered after it
  // miss the record.
  failing->onRecord = [](const ManagedLoggingEventData&) { throw KestravonException("subscriber failed"); };
  logger_.RegisterLoggingEvent(failing);
  logger_.RegisterLoggingEvent(later);
  EXPECT_THROW(logger_.log(Level::LOG_LEVEL_WARN, ManagedLogType::KESTRAVONNET, "x"), KestravonException);
  EXPECT_TRUE(later->records.empty());
  // The entry is there although log threw, because the service is served ahead of the subscribers.
  EXPECT_EQ(std::vector<std::string>{"KestravonNET 400 x"}, g_service) << "the service had it first";
}

TEST_F(ManagedLogging, NullSubscribersAreRefused) {
  ManagedSystem system;
  const std::shared_ptr<ManagedLoggingEvent> none;
  struct Case {
    const char* message;
    std::function<void()> call;
  };
  // The wording differs between the two classes, "object" from the logger and "handle" from the
  // system object. The system therefore refuses a null itself and does not leave it to the logger.
  const Case cases[] = {
      {"ManagedLoggingEvent object is NULL", [&] { logger_.RegisterLoggingEvent(none); }},
      {"ManagedLoggingEvent object is NULL", [&] { logger_.UnregisterLoggingEvent(none); }},
      {"ManagedLoggingEvent handle is NULL", [&] { system.RegisterLoggingEvent(none); }},
      {"ManagedLoggingEvent handle is NULL", [&] { system.UnregisterLoggingEvent(none); }},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << c.message;
    } catch (const KestravonException& e) {
      EXPECT_EQ(c.message, e.Message());
      EXPECT_EQ(Error::KESTRAVON_ERR_ERROR, e.ErrorCode());
    }
  }
}

TEST_F(ManagedLogging, TheLoggerCannotBeCopied) {
  try {
    // Copying compiles but throws when it runs, so it takes a call to check it.
    ManagedLogger copy(logger_);
    FAIL();
  } catch (const Runtime::InvalidOperationException& e) {
    EXPECT_EQ("singleton cannot be copy-constructed", e.Message());
  }
}

namespace {

// Subscriptions through the system object, over a fake producer. Dropping the
// last native system handle logs "[System] producers shut down" at info.
class SystemLogging : public ManagedLogging {
 protected:
  // Members are built from the top down, so the variable is set and the fake producer installed
  // before system_ is constructed. They are destroyed in reverse, so system_ goes while both are
  // still there.
  ScopedEnv env_{"KESTRAVON_PRODUCERS", "fake"};
  std::shared_ptr<Kestravon::Testing::FakeProducerState> fake_ = InstallFakeProducer("fake");
  ManagedSystem system_;
};

// A record of the native library's own: it logs each interface enumeration at debug.
constexpr const char* kNativeRecord = "[System::GetInterfaces] 0 interface(s)";
// Uses a temporary handle that is gone when the statement ends, so it does not keep the native
// system alive beyond the call.
void NativeRecord() { Kestravon::System::GetInstance()->GetInterfaces(false); }

}  // namespace

TEST_F(SystemLogging, NativeAndBindingRecordsReachTheSameSubscriber) {
  auto subscriber = std::make_shared<RecordingSubscriber>();
  system_.RegisterLoggingEvent(subscriber);
  EXPECT_EQ(Level::LOG_LEVEL_DEBUG, system_.GetLoggingEventPriorityLevel());
  // One call sets two things, the logger's threshold and the native level, as the next two checks
  // show.
  system_.SetLoggingEventPriorityLevel(Level::LOG_LEVEL_INFO);
  EXPECT_EQ(Level::LOG_LEVEL_INFO, system_.GetLoggingEventPriorityLevel());
  EXPECT_EQ(600, Kestravon::System::GetInstance()->GetLoggingEventPriorityLevel()) << "the native level too";

  ManagedLogger::Instance().log(Level::LOG_LEVEL_INFO, ManagedLogType::KESTRAVONNET, "binding");
  // Dropping the last native handle writes the shutdown record, which passes because info equals
  // the level set above. A native handle kept by this test would hold that record back.
  system_.Dispose();
  EXPECT_EQ(Level::LOG_LEVEL_INFO, system_.GetLoggingEventPriorityLevel()) << "works after Dispose";

  // The binding record was logged before Dispose, so it is record 0 and the native one is record
  // 1.
  ASSERT_EQ(2u, subscriber->records.size());
  const ManagedLoggingEventData& native = *subscriber->records[1];
  EXPECT_EQ("Kestravon", native.Logger());
  EXPECT_EQ(Level::LOG_LEVEL_INFO, native.Level());
  EXPECT_NE(std::string::npos, native.Message().find("producers shut down")) << native.Message();
  EXPECT_TRUE(IsDecimal(native.TheadName())) << native.TheadName();
  EXPECT_EQ("", native.Domain());
  EXPECT_EQ(nullptr, native.ExceptionObject());
  EXPECT_NE(nullptr, native.Timestamp());
  EXPECT_GT(native.StackTrace().FrameCount(), 0);
  EXPECT_EQ("binding", subscriber->records[0]->Message());
}

TEST_F(SystemLogging, TheNativeLevelAloneFiltersNativeRecords) {
  // The object layer's threshold is set apart from the native level here: it
  // governs the object layer's records only, and is what the system reports.
  struct Case {
    Level native;
    Level threshold;
    bool arrives;  // a native record at debug
  };
  // The first two rows let a native debug record arrive even with the threshold at ERROR or OFF.
  // The last two keep it out although their threshold differs from the native level, so the
  // outcome follows the native column alone.
  const Case cases[] = {
      {Level::LOG_LEVEL_DEBUG, Level::LOG_LEVEL_ERROR, true},
      {Level::LOG_LEVEL_DEBUG, Level::LOG_LEVEL_OFF, true},
      {Level::LOG_LEVEL_WARN, Level::LOG_LEVEL_DEBUG, false},
      {Level::LOG_LEVEL_OFF, Level::LOG_LEVEL_NOTSET, false},
  };
  for (const Case& c : cases) {
    auto subscriber = std::make_shared<RecordingSubscriber>();
    system_.RegisterLoggingEvent(subscriber);
    // Must come before the threshold is set, because this call sets both values; the other way
    // round it would overwrite the threshold of the case.
    system_.SetLoggingEventPriorityLevel(c.native);
    ManagedLogger::Instance().SetLoggingCallbackPriority(c.threshold);
    EXPECT_EQ(c.threshold, system_.GetLoggingEventPriorityLevel()) << "the native level is not asked";
    NativeRecord();
    EXPECT_EQ(c.arrives ? std::vector<std::string>{kNativeRecord} : std::vector<std::string>{}, subscriber->Messages())
        << static_cast<int>(c.native) << "/" << static_cast<int>(c.threshold);
    // Takes this case's subscriber off both sources before the next one registers its own.
    system_.UnregisterLoggingEvent(subscriber);
  }

  auto subscriber = std::make_shared<RecordingSubscriber>();
  system_.RegisterLoggingEvent(subscriber);
  system_.SetLoggingEventPriorityLevel(Level::LOG_LEVEL_WARN);
  system_.Dispose();  // its shutdown record is at info
  // The shutdown record is at info (600), above the native level of warn (400), so it never
  // arrives.
  EXPECT_TRUE(subscriber->records.empty());
}

TEST_F(SystemLogging, UnregisteringRemovesTheSubscriberFromBothSources) {
  auto one = std::make_shared<RecordingSubscriber>();
  auto all = std::make_shared<RecordingSubscriber>();
  system_.SetLoggingEventPriorityLevel(Level::LOG_LEVEL_DEBUG);
  system_.RegisterLoggingEvent(one);
  // Registered twice, then removed once below: a second entry left in the list would still receive
  // "binding".
  system_.RegisterLoggingEvent(one);
  system_.RegisterLoggingEvent(all);
  system_.UnregisterLoggingEvent(one);
  ManagedLogger::Instance().log(Level::LOG_LEVEL_DEBUG, ManagedLogType::KESTRAVONNET, "binding");
  EXPECT_TRUE(one->records.empty()) << "the logger held it once";
  system_.UnregisterLoggingEvent();
  ManagedLogger::Instance().log(Level::LOG_LEVEL_DEBUG, ManagedLogType::KESTRAVONNET, "after all");
  // Writes a native record at info, which the debug level lets through. It would reach either
  // subscriber if the native side still held it.
  system_.Dispose();
  EXPECT_TRUE(one->records.empty());
  EXPECT_EQ(std::vector<std::string>{"binding"}, all->Messages());
}

TEST_F(SystemLogging, UnregisteringThroughAnotherSystemObjectReachesBothSources) {
  // The native system and the object layer's logger are shared by every
  // system object; only the list of each object is its own.
  auto subscriber = std::make_shared<RecordingSubscriber>();
  {
    ManagedSystem other;
    other.SetLoggingEventPriorityLevel(Level::LOG_LEVEL_DEBUG);
    other.RegisterLoggingEvent(subscriber);
    // The call must still take effect, although the subscriber was registered through the other
    // object: the two sources are shared, so both have to drop it.
    system_.UnregisterLoggingEvent(subscriber);  // not in this object's list
    // One record from each source while the other system object still exists, so silence cannot be
    // put down to its destruction.
    NativeRecord();
    ManagedLogger::Instance().log(Level::LOG_LEVEL_DEBUG, ManagedLogType::KESTRAVONNET, "binding");
  }
  EXPECT_TRUE(subscriber->records.empty());
}

TEST_F(SystemLogging, ADisposedSubscriberIsNeverReachedByTheNativeSide) {
  auto disposed = std::make_shared<RecordingSubscriber>();
  auto live = std::make_shared<RecordingSubscriber>();
  system_.SetLoggingEventPriorityLevel(Level::LOG_LEVEL_DEBUG);
  system_.RegisterLoggingEvent(disposed);
  system_.RegisterLoggingEvent(live);
  // Disposed while still registered, and twice, to show that a second call does no harm. The other
  // subscriber must go on receiving records.
  disposed->Dispose();
  disposed->Dispose();
  NativeRecord();
  EXPECT_TRUE(disposed->records.empty());
  EXPECT_EQ(std::vector<std::string>{kNativeRecord}, live->Messages());

  // A disposed subscriber cannot come back: registering it throws, whereas unregistering it on the
  // next line is accepted.
  EXPECT_THROW(system_.RegisterLoggingEvent(disposed), Runtime::NullReferenceException);
  system_.UnregisterLoggingEvent(disposed);  // it has left the native side already
  NativeRecord();
  EXPECT_TRUE(disposed->records.empty());
}

TEST_F(SystemLogging, ASubscribersErrorOnANativeRecordIsContained) {
  auto failing = std::make_shared<RecordingSubscriber>();
  auto other = std::make_shared<RecordingSubscriber>();
  failing->onRecord = [](const ManagedLoggingEventData&) { throw KestravonException("subscriber failed"); };
  system_.SetLoggingEventPriorityLevel(Level::LOG_LEVEL_DEBUG);
  system_.RegisterLoggingEvent(failing);
  system_.RegisterLoggingEvent(other);
  // The error does not reach the code that caused the native record. Its text goes to standard
  // error, so that is captured around the call.
  testing::internal::CaptureStderr();
  NativeRecord();
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::vector<std::string>{kNativeRecord}, failing->Messages());
  // Unlike the logger's own dispatch, the native one goes on after an error, and the subscriber
  // registered later still gets the record.
  EXPECT_EQ(std::vector<std::string>{kNativeRecord}, other->Messages());
  EXPECT_NE(std::string::npos, trace.find("subscriber failed")) << trace;
}

TEST_F(SystemLogging, ASubscriberMayChangeTheSubscriptionsFromANativeRecord) {
  auto once = std::make_shared<RecordingSubscriber>();
  auto late = std::make_shared<RecordingSubscriber>();
  // Swaps the subscriptions from inside a native delivery: the first record goes to "once" alone
  // and the second to "late" alone.
  once->onRecord = [&](const ManagedLoggingEventData&) {
    system_.UnregisterLoggingEvent(once);
    system_.RegisterLoggingEvent(late);
  };
  system_.SetLoggingEventPriorityLevel(Level::LOG_LEVEL_DEBUG);
  system_.RegisterLoggingEvent(once);
  NativeRecord();
  NativeRecord();
  EXPECT_EQ(std::vector<std::string>{kNativeRecord}, once->Messages());
  EXPECT_EQ(std::vector<std::string>{kNativeRecord}, late->Messages())
      << "registered during a delivery: the next record";
}

TEST_F(SystemLogging, RegistrationNeedsTheSystemHandle) {
  auto registered = std::make_shared<RecordingSubscriber>();
  // Registered while the system still has its handle, so the two unregister calls below have
  // something they could remove.
  system_.RegisterLoggingEvent(registered);
  system_.Dispose();
  auto subscriber = std::make_shared<RecordingSubscriber>();
  // Each of these needs the native system, which Dispose has let go. Reading the level does not
  // need it and still works below.
  const std::function<void()> calls[] = {
      [&] { system_.RegisterLoggingEvent(subscriber); },
      [&] { system_.SetLoggingEventPriorityLevel(Level::LOG_LEVEL_INFO); },
      [&] { system_.UnregisterLoggingEvent(registered); },
      [&] { system_.UnregisterLoggingEvent(); },
  };
  for (const auto& call : calls) EXPECT_THROW(call(), Runtime::NullReferenceException);
  // Each call failed at the native system, before it reached the object layer's logger.
  EXPECT_EQ(Level::LOG_LEVEL_DEBUG, system_.GetLoggingEventPriorityLevel());
  // Still arrives at the first subscriber, so neither of the failed unregister calls removed it
  // from the logger.
  ManagedLogger::Instance().log(Level::LOG_LEVEL_DEBUG, ManagedLogType::KESTRAVONNET, "binding");
  EXPECT_TRUE(subscriber->records.empty());
  EXPECT_EQ(std::vector<std::string>{"binding"}, registered->Messages());
}

TEST_F(SystemLogging, SubscribersComeAndGoWhileAnotherThreadLogs) {
  // Records of both sources on one thread while this one registers
  // subscribers, disposes some of them while still registered, unregisters
  // and drops them: once a subscriber is unregistered, no record that the
  // logging thread starts afterwards reaches it.
  struct Steady : ManagedLoggingEvent {
    void OnLogEvent(std::shared_ptr<ManagedLoggingEventData> loggingEvent) override {
      // The conditional picks one of the two counters by the record's source, and the increment
      // applies to the counter picked.
      ++(loggingEvent->Logger() == "KestravonNET" ? binding : native);
    }
    // Atomic because the logging thread counts while the test's thread reads.
    std::atomic<int> binding{0}, native{0};
  };
  // Counts outside the subscriber, which is dropped while the logging goes on.
  struct Transient : ManagedLoggingEvent {
    // The counter is shared with the test, so it can still be read after the subscriber has been
    // destroyed.
    explicit Transient(std::shared_ptr<std::atomic<int>> count) : records(std::move(count)) {}
    void OnLogEvent(std::shared_ptr<ManagedLoggingEventData>) override { ++*records; }
    std::shared_ptr<std::atomic<int>> records;
  };
  auto steady = std::make_shared<Steady>();
  system_.SetLoggingEventPriorityLevel(Level::LOG_LEVEL_DEBUG);
  system_.RegisterLoggingEvent(steady);

  // The logging thread counts its rounds (one record of each source per round).
  std::mutex mutex;
  std::condition_variable roundDone;
  // The round counter and the stop flag are shared by both threads and are touched only under the
  // mutex while the logging thread runs.
  int rounds = 0;
  bool done = false;
  std::thread logging([&] {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        // Tested just at the start of a round, so a round once begun gives a record of each source
        // and is counted.
        if (done) return;
      }
      NativeRecord();
      ManagedLogger::Instance().log(Level::LOG_LEVEL_DEBUG, ManagedLogType::KESTRAVONNET, "binding");
      {
        std::lock_guard<std::mutex> lock(mutex);
        ++rounds;
      }
      // Called after the lock is released, so a woken waiter does not run straight into a held
      // mutex.
      roundDone.notify_all();
    }
  });
  // Waits, for a minute at most, until the logging thread has finished `count` more rounds.
  auto awaitRounds = [&](int count) {
    std::unique_lock<std::mutex> lock(mutex);
    // Read under the lock, so the target counts from the rounds finished at this moment: after 7
    // rounds, a count of 2 waits for 9.
    const int target = rounds + count;
    // The predicate is tested again at each wake-up, so a spurious wake or a single round does not
    // end the wait early. The result is false when the minute runs out first.
    return roundDone.wait_for(lock, std::chrono::minutes(1), [&] { return rounds >= target; });
  };

  std::vector<std::shared_ptr<std::atomic<int>>> counts;
  for (int i = 0; i < 300; ++i) {
    counts.push_back(std::make_shared<std::atomic<int>>(0));
    auto transient = std::make_shared<Transient>(counts.back());
    system_.RegisterLoggingEvent(transient);
    // Every second subscriber is disposed while still registered, so both orders of leaving are
    // exercised against the running thread, 150 times each.
    if (i % 2 == 0) transient->Dispose();
    system_.UnregisterLoggingEvent(transient);
  }
  // A round under way at the last unregistration may still deliver what it
  // took before; two more rounds start after it.
  ASSERT_TRUE(awaitRounds(2)) << "the logging thread stalled";
  // Taken after the wait. One of the two rounds may have been under way at the last
  // unregistration, but the second surely began after it, so the counters should no longer move.
  std::vector<int> before;
  for (const auto& count : counts) before.push_back(*count);
  const int nativeBefore = steady->native, bindingBefore = steady->binding;
  // Kept for the check after the join, so that the thread is told to stop and is joined first,
  // whatever the result.
  const bool logged = awaitRounds(2);
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  logging.join();
  ASSERT_TRUE(logged) << "the logging thread stalled";
  // Shows that the quiet counters below mean something: both sources were still delivering to a
  // registered subscriber in the meantime.
  EXPECT_GT(steady->native, nativeBefore) << "records of both sources went on";
  EXPECT_GT(steady->binding, bindingBefore);
  // Compared with the earlier reading and not with zero, since a subscriber may rightly have
  // received records while it was registered.
  for (size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(before[i], *counts[i]) << "subscriber " << i << " is gone";
}
