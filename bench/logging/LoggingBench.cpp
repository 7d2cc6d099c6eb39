// Cost of a log record on its way to subscribers: the object layer's own
// records (logging service only, then with a subscriber, which builds a
// record with a stack trace), and native records reaching a subscriber.
// Run from a directory without log4cpp property files, so the logging
// service stays unconfigured and writes nowhere.

#include <Kestravon/System.h>
#include <KestravonNET/KestravonNET.h>
#include <KestravonNET/ManagedLogger.h>

#include "device/NativeLog.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace KestravonNET;

namespace {

class Counter : public ManagedLoggingEvent {
 public:
  void OnLogEvent(std::shared_ptr<ManagedLoggingEventData> loggingEvent) override {
    benchmark::DoNotOptimize(loggingEvent->Message().size());
  }
};

void BM_BindingRecordServiceOnly(benchmark::State& state) {
  ManagedLogger& logger = ManagedLogger::Instance();
  logger.UnregisterLoggingEvent();
  for (auto _ : state) logger.log(ManagedLoggingLevel::LOG_LEVEL_DEBUG, ManagedLogType::KESTRAVONNET, "record");
}
BENCHMARK(BM_BindingRecordServiceOnly);

void BM_BindingRecordToOneSubscriber(benchmark::State& state) {
  ManagedLogger& logger = ManagedLogger::Instance();
  auto subscriber = std::make_shared<Counter>();
  logger.RegisterLoggingEvent(subscriber);
  for (auto _ : state) logger.log(ManagedLoggingLevel::LOG_LEVEL_DEBUG, ManagedLogType::KESTRAVONNET, "record");
  logger.UnregisterLoggingEvent();
}
BENCHMARK(BM_BindingRecordToOneSubscriber);

void BM_NativeRecordToOneSubscriber(benchmark::State& state) {
  ManagedSystem system;
  auto subscriber = std::make_shared<Counter>();
  system.SetLoggingEventPriorityLevel(ManagedLoggingLevel::LOG_LEVEL_DEBUG);
  system.RegisterLoggingEvent(subscriber);
  for (auto _ : state) Kestravon::Detail::Log(Kestravon::LOG_LEVEL_INFO, "record");
  system.UnregisterLoggingEvent();
}
BENCHMARK(BM_NativeRecordToOneSubscriber);

void BM_NativeRecordFilteredByLevel(benchmark::State& state) {
  ManagedSystem system;
  auto subscriber = std::make_shared<Counter>();
  system.SetLoggingEventPriorityLevel(ManagedLoggingLevel::LOG_LEVEL_ERROR);
  system.RegisterLoggingEvent(subscriber);
  for (auto _ : state) Kestravon::Detail::Log(Kestravon::LOG_LEVEL_DEBUG, "record");
  system.UnregisterLoggingEvent();
}
BENCHMARK(BM_NativeRecordFilteredByLevel);

// The parts of a record that cost the most.
void BM_StackTraceCapture(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Runtime::StackTrace::Capture().FrameCount());
}
BENCHMARK(BM_StackTraceCapture);

void BM_LocalNow(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Runtime::LocalNow());
}
BENCHMARK(BM_LocalNow);

}  // namespace
