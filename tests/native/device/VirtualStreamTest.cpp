/*
 * Follows frames, faults and events from a virtual camera through the stream to the application.
 * Most tests switch the trigger on, so that each Trigger call makes a known number of frames and
 * an injected fault lands on a chosen one. Results are read from three places that have to agree:
 * the image, the camera's node map and the stream's counters. Device events are delivered
 * separately from images, so tests wait for a count before they read the event log.
 */
#include "VirtualFixture.h"

#include <Kestravon/ChunkData.h>

#include <condition_variable>
#include <mutex>

using namespace Kestravon;
using namespace Kestravon::Testing;
using GenApi::IBoolean;
using GenApi::IEnumeration;
using GenApi::IInteger;

namespace {

// Device events as they arrive, with the value of a node read in the notification.
class EventLog : public DeviceEvent {
 public:
  // The map and the node name are kept by reference and by pointer, so both must outlive the log.
  // The tests pass string literals and a camera declared before it.
  EventLog(GenApi::INodeMap& map, const char* node) : map_(map), node_(node) {}
  // Unregisters while the override and the vectors still exist, so no notification can reach a
  // half destroyed log.
  ~EventLog() override { UnregisterFromAll(); }
  // The node is read inside the notification, which ties each value to its own event: five
  // exposures give 1, 2, 3, 4, 5. Read later, the node could already show a newer event.
  void OnDeviceEvent(GenICam::gcstring name) override {
    std::lock_guard<std::mutex> lock(mutex_);
    names.push_back(name.c_str());
    ids.push_back(GetDeviceEventId());
    values.push_back(NodeOf<IInteger>(map_, node_).GetValue());
  }
  // All three vectors grow under the same lock, so a count of n means that names, ids and values
  // each hold n entries. The tests read them without a lock only after the expected count is
  // reached.
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return names.size();
  }
  std::vector<std::string> names;
  std::vector<uint64_t> ids;
  std::vector<int64_t> values;

 private:
  std::mutex mutex_;
  GenApi::INodeMap& map_;
  const char* node_;
};

void EnableAllChunks(GenApi::INodeMap& map) {
  NodeOf<IBoolean>(map, "ChunkModeActive").SetValue(true);
  GenApi::StringList_t chunks;
  NodeOf<IEnumeration>(map, "ChunkSelector").GetSymbolics(chunks);
  for (const auto& chunk : chunks) {
    // ChunkEnable applies to the chunk that ChunkSelector names at that moment, so the selector
    // has to be written first on each turn.
    NodeOf<IEnumeration>(map, "ChunkSelector").FromString(chunk);
    NodeOf<IBoolean>(map, "ChunkEnable").SetValue(true);
  }
}

}  // namespace

TEST_F(VirtualSystem, ChunkDataFollowsEveryFrame) {
  CameraPtr camera = Open(0);
  GenApi::INodeMap& map = camera->GetNodeMap();
  // An offset of 16 makes the OffsetX chunk differ from the OffsetY chunk, which stays 0, so a
  // mix-up would show.
  NodeOf<IInteger>(map, "OffsetX").SetValue(16);
  // Chunks must be on before the payload is read, because they enlarge it. For a 64 by 8 Mono8
  // image the sum is 512 + 8 + 56 + 80 = 656 bytes.
  EnableAllChunks(map);
  // The image and its trailer, then ten chunks of 56 bytes with their trailers.
  EXPECT_EQ(64 * 8 + 8 + 56 + 10 * 8, Int(map, "PayloadSize"));
  camera->BeginAcquisition();
  for (uint64_t id = 1; id <= 30; ++id) {
    ImagePtr image = camera->GetNextImage(5000);
    const ChunkData& chunks = image->GetChunkData();
    ASSERT_EQ(int64_t(id), chunks.GetFrameID());
    ASSERT_EQ(id, image->GetFrameID());
    EXPECT_EQ(int64_t(image->GetTimeStamp()), chunks.GetTimestamp());
    EXPECT_EQ(64, chunks.GetWidth());
    EXPECT_EQ(8, chunks.GetHeight());
    EXPECT_EQ(16, chunks.GetOffsetX());
    EXPECT_EQ(0, chunks.GetOffsetY());
    EXPECT_DOUBLE_EQ(100.0, chunks.GetExposureTime());
    EXPECT_TRUE(chunks.Has(ChunkData::Value::Gain));
    // Enabling every chunk on offer still leaves no black level, so Has must tell an absent value
    // from one that is present.
    EXPECT_FALSE(chunks.Has(ChunkData::Value::BlackLevel));
    EXPECT_TRUE(image->HasCRC());
    EXPECT_TRUE(image->CheckCRC());
    // The image size leaves the chunks out: 512 of the 656 payload bytes.
    EXPECT_EQ(64u * 8, image->GetImageSize());
    EXPECT_EQ(ImageStatus::IMAGE_NO_ERROR, image->GetImageStatus());
    // The chunk nodes show the image handed out last.
    EXPECT_EQ(int64_t(id), Int(map, "ChunkFrameID"));
    EXPECT_EQ("Mono8", NodeOf<IEnumeration>(map, "ChunkPixelFormat").ToString());
  }
  camera->EndAcquisition();
  // Thirty frames were taken in order without one being lost for want of a buffer.
  EXPECT_EQ(0, Int(camera->GetTLStreamNodeMap(), "StreamBufferUnderrunCount"));
}

// Each fault is armed before the trigger and strikes only the next frame. Frame 1 fails its CRC,
// frame 2 lacks a packet, frame 3 is incomplete, frame 4 never arrives and frame 5 is good again.
TEST_F(VirtualSystem, InjectedFaultsReachTheImagesAndTheCounters) {
  CameraPtr camera = Open(0);
  const uint64_t serial = std::stoull(camera->GetUniqueID().c_str());
  GenApi::INodeMap& map = camera->GetNodeMap();
  GenApi::INodeMap& stream = camera->GetTLStreamNodeMap();
  EnableAllChunks(map);
  Set(map, "TriggerMode", "On");
  // Lets the stream check the CRC itself, so that the failure also shows in the image status and
  // the failed buffer count.
  NodeOf<IBoolean>(stream, "StreamCRCCheckEnable").SetValue(true);
  camera->BeginAcquisition();

  Kestravon::VirtualCameras::InjectCrcFailure(serial);
  Trigger(map);
  ImagePtr image = camera->GetNextImage(5000);
  EXPECT_TRUE(image->HasCRC());
  EXPECT_FALSE(image->CheckCRC());
  EXPECT_EQ(ImageStatus::IMAGE_CRC_CHECK_FAILED, image->GetImageStatus());
  EXPECT_EQ(1, Int(stream, "StreamFailedBufferCount"));

  Kestravon::VirtualCameras::InjectMissingPackets(serial, 1);
  Trigger(map);
  image = camera->GetNextImage(5000);
  EXPECT_TRUE(image->IsIncomplete());
  EXPECT_EQ(ImageStatus::IMAGE_MISSING_PACKETS, image->GetImageStatus());
  EXPECT_EQ(1, Int(stream, "GevFailedPacketCount"));

  Kestravon::VirtualCameras::InjectIncompleteImage(serial, ImageStatus::IMAGE_DATA_INCOMPLETE);
  Trigger(map);
  image = camera->GetNextImage(5000);
  EXPECT_EQ(ImageStatus::IMAGE_DATA_INCOMPLETE, image->GetImageStatus());
  // One for each of the three faulty frames so far. All three were still handed out as images,
  // with the fault in their status.
  EXPECT_EQ(3, Int(stream, "StreamFailedBufferCount"));

  Kestravon::VirtualCameras::InjectTimeout(serial);
  Trigger(map);
  EXPECT_EQ(KESTRAVON_ERR_TIMEOUT, CodeOf([&] { camera->GetNextImage(200); }));
  Trigger(map);
  EXPECT_EQ(5u, camera->GetNextImage(5000)->GetFrameID()) << "frame 4 never came";

  Kestravon::VirtualCameras::InjectRegisterFailure(serial, KESTRAVON_ERR_IO);
  // The failure is used up by one register access, so the same read succeeds straight afterwards.
  EXPECT_EQ(KESTRAVON_ERR_IO, CodeOf([&] { Int(map, "PayloadSize"); }));
  EXPECT_EQ(KESTRAVON_ERR_SUCCESS, CodeOf([&] { Int(map, "PayloadSize"); })) << "once";
  camera->EndAcquisition();
  EXPECT_EQ(KESTRAVON_ERR_INVALID_ID, CodeOf([] { Kestravon::VirtualCameras::InjectCrcFailure(1); }));
}

TEST_F(VirtualSystem, DeviceEventsCarryTheirDataIntoTheNodeMap) {
  CameraPtr camera = Open(0);
  const uint64_t serial = std::stoull(camera->GetUniqueID().c_str());
  GenApi::INodeMap& map = camera->GetNodeMap();
  // Each log reads a different node, so the two events need a log each.
  EventLog exposures(map, "EventExposureEndFrameID");
  EventLog errors(map, "EventErrorCode");
  camera->RegisterEvent(exposures, "EventExposureEnd");
  camera->RegisterEvent(errors, "EventError");
  for (const char* event : {"ExposureEnd", "Error"}) {
    // EventNotification belongs to the event chosen by EventSelector, so the order of these two
    // writes matters.
    Set(map, "EventSelector", event);
    Set(map, "EventNotification", "On");
  }
  Set(map, "TriggerMode", "On");
  camera->BeginAcquisition();
  Trigger(map, 5);
  for (int i = 0; i < 5; ++i) camera->GetNextImage(5000);
  ASSERT_TRUE(WaitUntil([&] { return exposures.Count() == 5; }));
  EXPECT_EQ((std::vector<int64_t>{1, 2, 3, 4, 5}), exposures.values);
  EXPECT_EQ(0x9001u, exposures.ids[0]);
  EXPECT_EQ("EventExposureEnd", exposures.names[0]);

  // The four data bytes are read with the most significant first, so {0, 0, 0, 7} must appear as 7
  // in the node.
  Kestravon::VirtualCameras::InjectDeviceEvent(serial, 0x9002, {0, 0, 0, 7});
  ASSERT_TRUE(WaitUntil([&] { return errors.Count() == 1; }));
  EXPECT_EQ(7, errors.values[0]);
  Kestravon::VirtualCameras::InjectCrcFailure(serial);  // an injected fault is reported as an error
  Trigger(map);
  camera->GetNextImage(5000);
  ASSERT_TRUE(WaitUntil([&] { return errors.Count() == 2; }));
  EXPECT_EQ(2, errors.values[1]);
  camera->EndAcquisition();
}

TEST_F(VirtualSystem, EveryBufferHandlingMode) {
  struct Case {
    const char* mode;
    std::vector<uint64_t> taken;
    int64_t underruns;
  };
  // Five frames meet three buffers before any is taken. Without overwriting, 1 to 3 stay and 4 and
  // 5 count as underruns; with it, 4 and 5 replace 1 and 2 and nothing counts as lost. The Newest
  // modes hand out the same frames in reverse, and NewestOnly keeps just frame 5.
  const Case cases[] = {
      {"OldestFirst", {1, 2, 3}, 2}, {"OldestFirstOverwrite", {3, 4, 5}, 0},
      {"NewestFirst", {3, 2, 1}, 2}, {"NewestFirstOverwrite", {5, 4, 3}, 0},
      {"NewestOnly", {5}, 0},
  };
  CameraPtr camera = Open(0);
  GenApi::INodeMap& map = camera->GetNodeMap();
  GenApi::INodeMap& stream = camera->GetTLStreamNodeMap();
  Set(map, "TriggerMode", "On");
  NodeOf<IInteger>(stream, "StreamBufferCountManual").SetValue(3);
  for (const Case& c : cases) {
    Set(stream, "StreamBufferHandlingMode", c.mode);
    // The counters are compared as differences from these starting values, so earlier acquisitions
    // in the loop do not disturb the result. In OldestFirst, three packets plus two underruns make
    // the five that the wait needs.
    const int64_t underruns = Int(stream, "StreamBufferUnderrunCount");
    const int64_t packets = Int(stream, "GevTotalPacketCount");
    camera->BeginAcquisition();
    Trigger(map, 5);
    // Every frame is in: delivered (one packet each) or lost.
    ASSERT_TRUE(WaitUntil([&] {
      return Int(stream, "GevTotalPacketCount") - packets + Int(stream, "StreamBufferUnderrunCount") - underruns == 5;
    })) << c.mode;
    std::vector<uint64_t> taken;
    // A timeout of zero takes what is already queued and throws once the queue is empty, which
    // ends the loop.
    while (true) {
      try {
        taken.push_back(camera->GetNextImage(0)->GetFrameID());
      } catch (const Exception&) {
        break;
      }
    }
    camera->EndAcquisition();
    EXPECT_EQ(c.taken, taken) << c.mode;
    EXPECT_EQ(c.underruns, Int(stream, "StreamBufferUnderrunCount") - underruns) << c.mode;
  }
}
