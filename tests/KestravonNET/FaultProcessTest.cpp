// Faults that need a process of their own: the logging service's first use
// from many threads at once, and saving camera images where the files cannot
// be written in full (a file-size limit standing in for a full disk) or at
// all (a read-only directory, as an unprivileged user). Each body runs in a
// forked child and prints what went wrong; an empty output is a pass.

#include <Kestravon/Testing/FakeProducer.h>
#include <KestravonNET/KestravonNET.h>
#include <KestravonNET/ManagedLogger.h>

#include "LoggingTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <latch>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

using namespace KestravonNET;
using KestravonTest::ChildResult;
using KestravonTest::ReadFile;
using KestravonTest::RunInChild;
using KestravonTest::TempDir;
using KestravonTest::WriteFile;

namespace {

class Recorder : public ManagedLoggingEvent {
 public:
  void OnLogEvent(std::shared_ptr<ManagedLoggingEventData> record) override {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(record->Message());
  }
  size_t Count(const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(std::count(messages_.begin(), messages_.end(), message));
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> messages_;
};

}  // namespace

// 32 threads make the object layer's first records at the same moment, each
// subscribing first: the property file is read once, the file gets every
// record once, and every subscriber gets its own thread's record once.
TEST(ProcessFaults, FirstUseOfTheLoggerFrom32Threads) {
  TempDir dir;
  WriteFile(dir / "log4cpp.kestravonnet.property",
            "log4cpp.rootCategory=DEBUG\n"
            "log4cpp.category.KestravonNETCategory=DEBUG, app\n"
            "log4cpp.appender.app=org.apache.log4j.FileAppender\n"
            "log4cpp.appender.app.fileName=" +
                (dir / "app.log").string() +
                "\n"
                "log4cpp.appender.app.layout=org.apache.log4j.PatternLayout\n"
                "log4cpp.appender.app.layout.ConversionPattern=%m%n\n");
  constexpr int kThreads = 32;
  const ChildResult child = RunInChild(dir.path(), [] {
    std::latch start(kThreads);
    std::vector<std::shared_ptr<Recorder>> recorders(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] {
        recorders[i] = std::make_shared<Recorder>();
        start.arrive_and_wait();
        ManagedLogger& logger = ManagedLogger::Instance();
        logger.RegisterLoggingEvent(recorders[i]);
        logger.log(ManagedLoggingLevel::LOG_LEVEL_INFO, ManagedLogType::KESTRAVONNET, "thread " + std::to_string(i));
      });
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
      const size_t own = recorders[i]->Count("thread " + std::to_string(i));
      if (own != 1) std::cout << "subscriber " << i << " got its record " << own << " times\n";
    }
    ManagedLogger::Instance().UnregisterLoggingEvent();
    return 0;
  });
  EXPECT_EQ(0, child.exitCode) << child.out << child.err;
  EXPECT_EQ("", child.out);
  std::set<std::string> expected;
  for (int i = 0; i < kThreads; ++i) expected.insert("thread " + std::to_string(i));
  std::multiset<std::string> lines;
  std::istringstream log(ReadFile(dir / "app.log").value_or(""));
  for (std::string line; std::getline(log, line);) lines.insert(line);
  EXPECT_EQ(std::multiset<std::string>(expected.begin(), expected.end()), lines);
}

namespace {

struct SaveCase {
  const char* name;
  ImageFileFormat format;
  bool colour;
};
const SaveCase kSaveCases[] = {
    {"image.pgm", ImageFileFormat::Pgm, false},     {"image.ppm", ImageFileFormat::Ppm, true},
    {"image.bmp", ImageFileFormat::Bmp, true},      {"image.jpg", ImageFileFormat::Jpeg, true},
    {"image.jp2", ImageFileFormat::Jpeg2000, true}, {"image.tif", ImageFileFormat::Tiff, true},
    {"image.png", ImageFileFormat::Png, true},      {"image.raw", ImageFileFormat::Raw, false},
};

// A mono image and a BGR8 image from the virtual cameras, 64 x 64 pixels of
// their moving scene (which no codec shrinks to a few bytes).
struct CameraImages {
  Kestravon::Testing::ScopedEnv producers{"KESTRAVON_PRODUCERS", "virtual"};
  Kestravon::Testing::ScopedEnv cameras{"KESTRAVON_VIRTUAL_CAMERAS", "mono,color"};
  std::shared_ptr<IManagedImage> mono;
  std::shared_ptr<IManagedImage> colour;

  CameraImages() {
    ManagedSystem system;
    const CameraList list = system.GetCameras();
    for (size_t i = 0; i < 2; ++i) {
      const auto& camera = list.at(i);
      camera->Init();
      camera->Width()->Value(64);
      camera->Height()->Value(64);
      camera->BeginAcquisition();
      const auto image = camera->GetNextImage(5000);
      if (i == 0) {
        mono = image;
      } else {
        colour = image->Convert(PixelFormatEnums::BGR8);
        image->Release();
      }
      camera->EndAcquisition();
      camera->DeInit();
    }
    for (const auto& camera : list) camera->Dispose();
  }
  IManagedImage& For(const SaveCase& c) { return c.colour ? *colour : *mono; }
};

// What a refused save left wrong: the code, the message's parts, and files in
// the directory other than those expected.
void CheckRefused(const std::function<void()>& save, const std::string& path, const char* reason,
                  const std::filesystem::path& directory, const std::set<std::string>& allowed) {
  try {
    save();
    std::cout << path << ": saved\n";
  } catch (const KestravonException& e) {
    if (e.ErrorCode() != Error::KESTRAVON_ERR_IO) std::cout << path << ": code " << int(e.ErrorCode()) << "\n";
    if (e.Message().find(path) == std::string::npos || e.Message().find(reason) == std::string::npos)
      std::cout << path << ": message " << e.Message() << "\n";
  }
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (!allowed.count(entry.path().filename().string()))
      std::cout << path << ": left " << entry.path().filename().string() << "\n";
}

}  // namespace

// Under a file-size limit below each file's size (the signal it raises
// ignored, as a full disk raises none), every format fails with
// KESTRAVON_ERR_IO naming the file and "File too large", creates no file and
// leaves an existing file as it was.
TEST(ProcessFaults, SavingIntoAFullDiskLeavesNoPartialFile) {
  TempDir dir;
  const ChildResult child = RunInChild(dir.path(), [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    CameraImages images;
    for (const SaveCase& c : kSaveCases) {
      const std::string path = (dir / c.name).string();
      images.For(c).Save(path, c.format);
      const uintmax_t size = std::filesystem::file_size(path);
      const std::string old(size / 2, 'x');
      WriteFile(dir / "keep", old);

      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      const rlim_t unlimited = limit.rlim_cur;
      limit.rlim_cur = size / 2 + 1;
      setrlimit(RLIMIT_FSIZE, &limit);
      std::filesystem::remove(path);
      CheckRefused([&] { images.For(c).Save(path, c.format); }, path, "File too large", dir.path(), {"keep"});
      const std::string keep = (dir / "keep").string();
      CheckRefused([&] { images.For(c).Save(keep, c.format); }, keep, "File too large", dir.path(), {"keep"});
      if (ReadFile(dir / "keep") != old) std::cout << c.name << ": the existing file changed\n";
      limit.rlim_cur = unlimited;
      setrlimit(RLIMIT_FSIZE, &limit);
      std::filesystem::remove(dir / "keep");
    }
    return 0;
  });
  EXPECT_EQ(0, child.exitCode) << child.out << child.err;
  EXPECT_EQ("", child.out);
}

// As the user nobody, saving into a directory without write permission fails
// for every format with KESTRAVON_ERR_IO naming the file and "Permission
// denied" and leaves the directory empty; into a writable one it succeeds.
TEST(ProcessFaults, SavingIntoAReadOnlyDirectoryAsAnUnprivilegedUserLeavesNoFile) {
  TempDir dir;
  std::filesystem::create_directory(dir / "readonly");
  std::filesystem::create_directory(dir / "writable");
  ::chmod(dir.path().c_str(), 0755);
  ::chmod((dir / "readonly").c_str(), 0555);
  ::chmod((dir / "writable").c_str(), 0777);
  const ChildResult child = RunInChild(
      dir.path(),
      [&] {
        CameraImages images;
        for (const SaveCase& c : kSaveCases) {
          const std::string path = (dir / "readonly" / c.name).string();
          CheckRefused([&] { images.For(c).Save(path, c.format); }, path, "Permission denied", dir / "readonly", {});
          images.For(c).Save((dir / "writable" / c.name).string(), c.format);
        }
        return 0;
      },
      KestravonTest::kNobody);
  EXPECT_EQ(0, child.exitCode) << child.out << child.err;
  EXPECT_EQ("", child.out);
  EXPECT_TRUE(std::filesystem::is_empty(dir / "readonly"));
  size_t written = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "writable")) written += entry.is_regular_file();
  EXPECT_EQ(std::size(kSaveCases), written);
}
