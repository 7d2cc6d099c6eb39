// What a virtual camera's registers do: checks, side effects, commands,
// user sets, lines and action commands. Acquisition.cpp makes the frames.

#include "producers/virtual/VirtualCamera.h"

#include <Kestravon/Exception.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace Kestravon::Virtual {

namespace {

// ModelOf indexes this table by the value of ModelKind, so Models.def has to list the models in
// the order of that enum.
const ModelInfo kModels[] = {
#define VIRTUAL_MODEL(kind, token, name, serial, format) {ModelKind::kind, token, name, serial, #format},
#include "producers/virtual/Models.def"
#undef VIRTUAL_MODEL
};

uint32_t DefaultFormatOf(ModelKind kind) {
  const PixelFormatInfo* format = FindPixelFormat(ModelOf(kind).defaultFormat);
  // A format name that is not in the table gives 0, which is no valid code.
  return format ? format->code : 0;
}

struct Limit {
  Reg reg;
  double min, max;
};
const Limit kLimits[] = {
#define VIRTUAL_LIMIT(name, min, max) {Reg::name, double(min), double(max)},
#include "producers/virtual/Limits.def"
#undef VIRTUAL_LIMIT
};

// Null means that the register has no fixed range; CheckWrite then applies only its other rules.
const Limit* LimitOf(Reg reg) {
  for (const Limit& limit : kLimits)
    if (limit.reg == reg) return &limit;
  return nullptr;
}

// Reinterprets the bits instead of converting the number: 0x3FF0000000000000 becomes 1.0.
// CheckWrite needs this because a register's value reaches it as raw 64 bits.
double AsDouble(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}

[[noreturn]] void OutOfRange(Reg reg, const std::string& why) {
  KESTRAVON_THROW(GENICAM_ERR_OUT_OF_RANGE, (std::string(InfoOf(reg).name) + ": " + why).c_str());
}

// Registers that shape the payload: fixed while a stream runs.
bool ShapesPayload(Reg reg) {
  // OffsetX and OffsetY are not in the list, so the image region can be moved while the stream
  // runs, though not resized.
  switch (reg) {
    case Reg::Width:
    case Reg::Height:
    case Reg::BinningHorizontal:
    case Reg::BinningVertical:
    case Reg::DecimationHorizontal:
    case Reg::DecimationVertical:
    case Reg::PixelFormat:
    case Reg::ChunkModeActive:
    case Reg::ChunkEnable:
    case Reg::AcquisitionMode:
      return true;
    default:
      return false;
  }
}

// The highest byte comes first: 0x01020304 is written with 1 in front and 4 at the end.
std::string Dotted(uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

}  // namespace

const ModelInfo& ModelOf(ModelKind kind) { return kModels[static_cast<size_t>(kind)]; }

const ModelInfo* FindModel(const std::string& token) {
  for (const ModelInfo& model : kModels)
    if (token == model.token) return &model;
  return nullptr;
}

Camera::Camera(ModelKind model, uint32_t index, uint32_t address)
    : model_(model), address_(address), userSets_(3), epoch_(Clock::now()) {
  const ModelInfo& info = ModelOf(model);
  const uint64_t serial = info.serialBase + index;
  info_.id = std::string("Virtual") + info.token + "-" + std::to_string(serial);
  info_.vendorName = "Kestravon";
  info_.modelName = info.modelName;
  info_.serialNumber = std::to_string(serial);
  info_.serialNumberValue = serial;
  info_.version = "1.0";
  info_.displayName = std::string("Kestravon ") + info.modelName + " (" + info_.serialNumber + ")";
  info_.tlType = "Custom";
  // The low three bytes are those of the IP address, so cameras whose addresses differ there get
  // different MAC addresses.
  const uint64_t mac = 0x024B56000000ull | (address & 0xFFFFFF);
  char macText[32];
  std::snprintf(macText, sizeof macText, "%02X:%02X:%02X:%02X:%02X:%02X", unsigned(mac >> 40) & 0xFF,
                unsigned(mac >> 32) & 0xFF, unsigned(mac >> 24) & 0xFF, unsigned(mac >> 16) & 0xFF,
                unsigned(mac >> 8) & 0xFF, unsigned(mac) & 0xFF);
  info_.properties = {{"GevDeviceIPAddress", Dotted(address)},
                      {"GevDeviceSubnetMask", "255.255.255.0"},
                      {"GevDeviceGateway", "0.0.0.0"},
                      {"GevDeviceMACAddress", macText},
                      {"GevVersionMajor", "2"},
                      {"GevVersionMinor", "0"},
                      {"GevDeviceModeIsBigEndian", "true"},
                      {"GevDevicePort", "3956"},
                      {"GevDeviceReadAndWriteTimeout", "200000"},
                      {"GevDeviceMaximumRetryCount", "3"},
                      {"DeviceLinkSpeed", "125000000"},
                      {"DeviceUserID", ""}};

  // These calls bypass CheckWrite, so read-only registers can be filled too. No lock is needed
  // while the constructor is still running.
  regs_.SetS(Reg::DeviceVendorName, info_.vendorName);
  regs_.SetS(Reg::DeviceModelName, info_.modelName);
  regs_.SetS(Reg::DeviceSerialNumber, info_.serialNumber);
  regs_.SetS(Reg::DeviceVersion, info_.version);
  regs_.SetS(Reg::DeviceFirmwareVersion, "1.15.0");
  regs_.SetS(Reg::DeviceManufacturerInfo, "A simulated camera of the Kestravon SDK");
  regs_.SetU(Reg::DeviceModelKind, static_cast<uint64_t>(model));
  regs_.SetU(Reg::SensorWidth, kSensorWidth);
  regs_.SetU(Reg::SensorHeight, kSensorHeight);
  regs_.SetU(Reg::Width, kSensorWidth);
  regs_.SetU(Reg::Height, kSensorHeight);
  regs_.SetU(Reg::PixelFormat, DefaultFormatOf(model));
  regs_.SetU(Reg::LineMode, 1, 1);  // Line1 is the output
  regs_.SetU(Reg::ChunkEnable, 1, 0);
  regs_.SetU(Reg::GevCurrentIPAddress, address);
  regs_.SetU(Reg::GevMACAddress, mac);
  // Has to follow the geometry and format above, from which it derives the maxima and the payload,
  // and precede the snapshot, so that the user sets hold consistent values.
  Recompute();
  userSets_[0] = regs_.Snapshot();  // the factory settings
  userSets_[1] = userSets_[2] = userSets_[0];
}

Camera::~Camera() {
  {
    // The flags change under the mutex so that a thread between testing its condition and going to
    // sleep cannot miss the wake-up that follows.
    std::lock_guard<std::mutex> lock(mutex_);
    stopThread_ = true;
    if (eventStop_) *eventStop_ = true;
  }
  wake_.notify_all();
  eventWake_.notify_all();
  // The mutex is released by now; joining while holding it would deadlock with a thread that still
  // needs it to finish.
  for (std::thread* t : {&thread_, &eventThread_}) {
    if (!t->joinable()) continue;
    if (t->get_id() == std::this_thread::get_id())
      t->detach();  // the thread's own last reference: it ends right after
    else
      t->join();
  }
}

Producers::DeviceInfo Camera::Info() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Works on a copy. The user's name is read from its register each time, so a rename shows up at
  // once, both in the field and in the property list.
  Producers::DeviceInfo info = info_;
  info.userDefinedName = regs_.S(Reg::DeviceUserID);
  for (auto& [name, value] : info.properties)
    if (name == "DeviceUserID") value = info.userDefinedName;
  return info;
}

bool Camera::Plugged() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return plugged_;
}

void Camera::Unplug() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The object lives on: Open and register accesses throw from here on and Action reports no
    // match, while Close still works.
    plugged_ = false;
    StopAcquisitionLocked();
  }
  wake_.notify_all();
}

void Camera::Open(Producers::DeviceAccess access) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!plugged_) KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE, ("Camera " + info_.id + " is unplugged").c_str());
  // Read-only opens are neither counted nor refused, even while another user holds the camera for
  // writing.
  if (access == Producers::DeviceAccess::ReadOnly) return;
  if (exclusiveOpens_ > 0)
    KESTRAVON_THROW(KESTRAVON_ERR_RESOURCE_IN_USE, ("Camera " + info_.id + " is open for writing already").c_str());
  ++exclusiveOpens_;
}

void Camera::Close(Producers::DeviceAccess access) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Needs the access that was passed to Open, or the count goes wrong. The test for 0 keeps a
  // surplus Close from wrapping it.
  if (access != Producers::DeviceAccess::ReadOnly && exclusiveOpens_ > 0) --exclusiveOpens_;
}

uint64_t Camera::ClockNs() const {
  // Counts from epoch_, which TimestampReset moves, so callers hold the mutex.
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - epoch_).count());
}

// Derived registers after a change: maxima, clamped geometry, payload.
void Camera::Recompute() {
  // Both steps are divisors below, so binning and decimation must never be 0.
  const uint64_t stepX = regs_.U(Reg::BinningHorizontal) * regs_.U(Reg::DecimationHorizontal);
  const uint64_t stepY = regs_.U(Reg::BinningVertical) * regs_.U(Reg::DecimationVertical);
  // Rounds down to whole groups of 8 columns, as RowBytes needs for packed rows, and of 2 rows. A
  // sensor 1000 wide with a step of 3 would give 333, rounded to 328.
  const uint64_t widthMax = kSensorWidth / stepX / 8 * 8, heightMax = kSensorHeight / stepY / 2 * 2;
  regs_.SetU(Reg::WidthMax, widthMax);
  regs_.SetU(Reg::HeightMax, heightMax);
  regs_.SetU(Reg::Width, std::min(regs_.U(Reg::Width), widthMax));
  regs_.SetU(Reg::Height, std::min(regs_.U(Reg::Height), heightMax));
  // Uses the width clamped just above, so the subtraction cannot go below 0. Clamping the offsets
  // before the size would break that.
  regs_.SetU(Reg::OffsetX, std::min(regs_.U(Reg::OffsetX), widthMax - regs_.U(Reg::Width)));
  regs_.SetU(Reg::OffsetY, std::min(regs_.U(Reg::OffsetY), heightMax - regs_.U(Reg::Height)));
  const PixelFormatInfo* format = FindPixelFormat(static_cast<uint32_t>(regs_.U(Reg::PixelFormat)));
  regs_.SetU(Reg::PixelColorFilter, format && format->layout == Layout::Bayer ? 1 : 0);
  regs_.SetU(Reg::PixelDynamicRangeMin, 0);
  // The largest value of an N-bit sample: 12 bits give 4095.
  regs_.SetU(Reg::PixelDynamicRangeMax, format ? (1ull << format->bits) - 1 : 255);
  regs_.SetU(Reg::PayloadSize, PayloadSizeLocked());
  regs_.SetF(Reg::AcquisitionResultingFrameRate, 1e6 / PeriodUs());
  regs_.SetU(Reg::ChunkEnable, 1, 0);  // the image is always in the payload
  // May fire a trigger when the new settings change the level of Line0.
  UpdateLines();
}

double Camera::PeriodUs() const {
  double period = regs_.F(Reg::ExposureTime);
  // The slower of the two wins. At 30 frames a second the period is 33333 us with a 10 ms
  // exposure, but 50000 us with a 50 ms one.
  if (regs_.U(Reg::AcquisitionFrameRateEnable)) period = std::max(period, 1e6 / regs_.F(Reg::AcquisitionFrameRate));
  return period;
}

void Camera::CheckWrite(const RegSlot& slot, uint64_t value) {
  // All checks throw before anything is stored, so a refused write leaves the registers as they
  // were. Write calls this ahead of Apply for that reason.
  const RegInfo& info = InfoOf(slot.reg);
  if (!info.writable) KESTRAVON_THROW(GENICAM_ERR_ACCESS, (std::string(info.name) + " is read-only").c_str());
  if (streaming_ && ShapesPayload(slot.reg))
    KESTRAVON_THROW(GENICAM_ERR_ACCESS, (std::string(info.name) + " cannot change while the stream runs").c_str());
  if (const Limit* limit = LimitOf(slot.reg)) {
    const double v = info.kind == RegKind::F64 ? AsDouble(value) : double(value);
    if (!(v >= limit->min && v <= limit->max))  // NaN fails too
      OutOfRange(slot.reg,
                 std::to_string(v) + " is outside " + std::to_string(limit->min) + " .. " + std::to_string(limit->max));
  }
  switch (slot.reg) {
    case Reg::Width:
      // The limit depends on the present offset: with WidthMax 640 and OffsetX 160 at most 480 is
      // accepted, so the offset has to be lowered before the image can grow. Recompute keeps the
      // offset within WidthMax, so the difference does not wrap.
      if (value < 8 || value % 8 || value > regs_.U(Reg::WidthMax) - regs_.U(Reg::OffsetX))
        OutOfRange(slot.reg, std::to_string(value) + " is no multiple of 8 from 8 to WidthMax - OffsetX");
      break;
    case Reg::Height:
      if (value < 2 || value % 2 || value > regs_.U(Reg::HeightMax) - regs_.U(Reg::OffsetY))
        OutOfRange(slot.reg, std::to_string(value) + " is no even number from 2 to HeightMax - OffsetY");
      break;
    case Reg::OffsetX:
      // The counterpart of the Width check: a full-width image allows offset 0 only.
      if (value % 8 || value > regs_.U(Reg::WidthMax) - regs_.U(Reg::Width))
        OutOfRange(slot.reg, std::to_string(value) + " is no multiple of 8 up to WidthMax - Width");
      break;
    case Reg::OffsetY:
      if (value % 2 || value > regs_.U(Reg::HeightMax) - regs_.U(Reg::Height))
        OutOfRange(slot.reg, std::to_string(value) + " is no even number up to HeightMax - Height");
      break;
    case Reg::PixelFormat: {
      const PixelFormatInfo* format = FindPixelFormat(static_cast<uint32_t>(value));
      if (!format || !ModelOffers(model_, *format))
        OutOfRange(slot.reg, "this camera has no pixel format " + std::to_string(value));
      break;
    }
    case Reg::GevSCPSPacketSize:
      if (value % 4) OutOfRange(slot.reg, "the packet size is a multiple of 4");
      break;
    case Reg::UserSetLoad:
      // A user set can hold another size or format, which would change the payload under a running
      // stream.
      if (streaming_) KESTRAVON_THROW(GENICAM_ERR_ACCESS, "UserSetLoad cannot run while the stream runs");
      break;
    case Reg::UserSetSave:
      // Set 0 holds the factory settings taken in the constructor, and this check keeps them
      // unchanged.
      if (regs_.U(Reg::UserSetSelector) == 0) KESTRAVON_THROW(GENICAM_ERR_ACCESS, "The Default user set is read-only");
      break;
    default:
      break;
  }
}

// An unplugged camera answers nothing; an injected failure answers once per count.
void Camera::CheckAccessLocked(uint64_t address) {
  if (!plugged_) KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE, ("Camera " + info_.id + " is unplugged").c_str());
  // The first entry that matches and has failures left is used. With a count of 2, two accesses
  // throw and the third goes through; used-up entries stay in the list and are skipped.
  for (auto& failure : faults_.registers) {
    if (failure.count == 0 || (failure.address != ~uint64_t{0} && failure.address != address)) continue;
    // Counted down first, because the throw leaves the function.
    --failure.count;
    KESTRAVON_THROW(failure.code, "Injected register access failure");
  }
}

void Camera::Read(uint64_t address, void* data, uint64_t length) {
  if (!data && length) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "Register read into a null buffer");
  const RegSlot slot = Registers::Locate(address, length);
  std::lock_guard<std::mutex> lock(mutex_);
  CheckAccessLocked(address);
  // The clock is stored only when someone reads it; the register is not kept up to date otherwise.
  if (slot.reg == Reg::Timestamp) regs_.SetU(Reg::Timestamp, ClockNs());
  uint8_t bytes[64];
  // Encodes the whole register and then copies the requested part, so a read may begin inside a
  // register. Numbers cannot be written in parts that way.
  regs_.Encode(slot, bytes);
  std::memcpy(data, bytes + slot.offset, length);
}

void Camera::Write(uint64_t address, const void* data, uint64_t length) {
  if (!data && length) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "Register write from a null buffer");
  const RegSlot slot = Registers::Locate(address, length);
  const RegInfo& info = InfoOf(slot.reg);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    CheckAccessLocked(address);
    if (info.kind == RegKind::Str) {
      if (!info.writable) KESTRAVON_THROW(GENICAM_ERR_ACCESS, (std::string(info.name) + " is read-only").c_str());
      const char* text = static_cast<const char*>(data);
      // The text ends at the first zero byte or at length, so the buffer needs no terminator.
      // Strings return here and skip the range checks, Recompute and the wake-ups.
      regs_.SetS(slot.reg, std::string(text, strnlen(text, length)));
      return;
    }
    if (slot.offset != 0 || length != info.length)
      KESTRAVON_THROW(
          KESTRAVON_ERR_INVALID_ADDRESS,
          (std::string(info.name) + " is written as a whole (" + std::to_string(info.length) + " bytes)").c_str());
    const uint64_t value = Registers::DecodeNumber(slot.reg, static_cast<const uint8_t*>(data));
    CheckWrite(slot, value);
    Apply(slot, value);
  }
  // Notified after the lock is released, so a woken thread does not run straight into a held
  // mutex.
  wake_.notify_all();
  eventWake_.notify_all();  // a trigger may have been ignored with an Error event
}

// Expects the mutex to be held and the value to have passed CheckWrite.
void Camera::Apply(const RegSlot& slot, uint64_t value) {
  const RegInfo& info = InfoOf(slot.reg);
  if (info.kind == RegKind::Cmd) {
    // Writing 0 to a command register is accepted and does nothing.
    if (value) Execute(slot.reg);
    return;
  }
  regs_.SetU(slot.reg, value, slot.element);
  // The two registers mirror each other, whichever is written. Only bit 0 counts: writing 3 to
  // UserOutputValueAll sets UserOutputValue to 1.
  if (slot.reg == Reg::UserOutputValueAll) regs_.SetU(Reg::UserOutputValue, value & 1);
  if (slot.reg == Reg::UserOutputValue) regs_.SetU(Reg::UserOutputValueAll, value & 1);
  if (slot.reg == Reg::BalanceWhiteAuto || slot.reg == Reg::ExposureAuto || slot.reg == Reg::GainAuto)
    return;  // applied at the next frame
  // Runs after every other change, whether or not it affects the geometry. This is also how a
  // write to an inverter or user output reaches UpdateLines.
  Recompute();
}

void Camera::Execute(Reg command) {
  switch (command) {
    case Reg::AcquisitionStart:
      // A second start while running changes nothing: the frame number and the remaining count go
      // on.
      if (acquiring_) return;
      acquiring_ = true;
      frameId_ = 0;
      framesLeft_ = regs_.U(Reg::AcquisitionMode) == 1   ? 1
                    : regs_.U(Reg::AcquisitionMode) == 2 ? regs_.U(Reg::AcquisitionFrameCount)
                                                         : 0;
      nextDue_ = Clock::now();
      triggers_.clear();
      return;
    case Reg::AcquisitionStop:
    case Reg::AcquisitionAbort:
      StopAcquisitionLocked();
      return;
    case Reg::TriggerSoftware:
      Trigger(0, Clock::now());
      return;
    case Reg::TimestampLatch:
      regs_.SetU(Reg::TimestampLatchValue, ClockNs());
      return;
    case Reg::TimestampReset:
      // Affects later timestamps and action times. Triggers already waiting keep their moment,
      // since they are stored as points of Clock.
      epoch_ = Clock::now();
      return;
    case Reg::CounterReset:
      regs_.SetU(Reg::CounterValue, 0);
      return;
    case Reg::UserSetLoad:
      regs_.Restore(userSets_[regs_.U(Reg::UserSetSelector)]);
      // Brings the derived registers in line with the restored ones. The lines are evaluated again
      // too, so loading a set can cause an edge on Line0.
      Recompute();
      return;
    case Reg::UserSetSave:
      userSets_[regs_.U(Reg::UserSetSelector)] = regs_.Snapshot();
      return;
    default:
      return;
  }
}

// The caller holds mutex_. Triggers still waiting, delayed ones included, are dropped.
void Camera::StopAcquisitionLocked() {
  acquiring_ = false;
  triggers_.clear();
}

bool Camera::TriggerOn() const { return regs_.U(Reg::TriggerMode) == 1; }

void Camera::Trigger(uint32_t source, Clock::time_point at) {
  // Source is 0 for the software command, 1 for an edge on Line0 and 2 for an action command. A
  // trigger that does not fit the present state is dropped without an event.
  if (!acquiring_ || !TriggerOn() || regs_.U(Reg::TriggerSource) != source) return;
  constexpr size_t kMaxWaiting = 256;
  // Bounds the queue when triggers come faster than frames are made. The 257th waiting trigger is
  // refused and reported as an Error event.
  if (triggers_.size() >= kMaxWaiting) {
    QueueEventLocked(kEventError, frameId_, {0, 0, 0, kErrorTriggerIgnored});
    return;
  }
  const auto delay = std::chrono::duration<double, std::micro>(regs_.F(Reg::TriggerDelay));
  triggers_.push_back(at + std::chrono::duration_cast<Clock::duration>(delay));
}

// Line1 drives its source (through its inverter); Line0 reads Line1 through
// its own inverter, and its edges may trigger.
void Camera::UpdateLines() {
  // Only source 2 drives the line from UserOutputValue; any other choice counts as low. Comparing
  // with != acts as an exclusive or, so an inverter flips the level.
  const bool source = regs_.U(Reg::LineSource, 1) == 2 && regs_.U(Reg::UserOutputValue) != 0;
  const bool line1 = source != (regs_.U(Reg::LineInverter, 1) != 0);
  const bool line0 = line1 != (regs_.U(Reg::LineInverter, 0) != 0);
  regs_.SetU(Reg::LineStatus, line0, 0);
  regs_.SetU(Reg::LineStatus, line1, 1);
  // With the user output high as source and no inverters both lines are high and this is 3.
  // Switching on Line0's inverter makes it 2.
  regs_.SetU(Reg::LineStatusAll, (line0 ? 1u : 0u) | (line1 ? 2u : 0u));
  // Compared with the remembered level because this runs after nearly every register write; only a
  // real change may trigger.
  if (line0 != lineState_) {
    const bool rising = line0;
    // Activation 0 asks for a rising edge, any other value for a falling one.
    if (rising == (regs_.U(Reg::TriggerActivation) == 0)) Trigger(1, Clock::now());
    lineState_ = line0;
  }
}

bool Camera::Action(const Producers::ActionCommandRequest& request, ActionCommandStatus& status) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Both keys must be equal, but the masks need only one bit in common: 6 and 2 match, 4 and 2
    // do not. Without a match status is left untouched.
    if (!plugged_ || regs_.U(Reg::ActionDeviceKey) != request.deviceKey ||
        regs_.U(Reg::ActionGroupKey) != request.groupKey || (regs_.U(Reg::ActionGroupMask) & request.groupMask) == 0)
      return false;
    // Says that the command matched and came in time, not that a frame follows: Trigger may still
    // drop it.
    status = ACTION_COMMAND_STATUS_OK;
    Clock::time_point at = Clock::now();
    if (request.actionTime != 0) {
      const uint64_t now = ClockNs();
      // The time is on this camera's own clock, in nanoseconds. With the clock at 5000000, a
      // request for 8000000 triggers 3 ms from now; one for 4000000 is reported late but still
      // triggers at once.
      if (request.actionTime < now)
        status = ACTION_COMMAND_STATUS_ACTION_LATE;
      else
        at += std::chrono::nanoseconds(request.actionTime - now);
    }
    Trigger(2, at);
  }
  wake_.notify_all();
  return true;
}

uint64_t Camera::PayloadSize() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The mutex is not recursive, so code that already holds it, such as Recompute, calls
  // PayloadSizeLocked directly.
  return PayloadSizeLocked();
}

void Camera::Inject(const std::function<void(Faults&)>& change) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The callback runs under the mutex, so it must not call camera methods that lock it again.
    change(faults_);
  }
  wake_.notify_all();
}

}  // namespace Kestravon::Virtual
