#pragma once
// Numbers and small types of the GenICam engine. The numbering follows the
// GenApi standard; the object layer copies these numbers into its own enums.

#include <Kestravon/Export.h>
#include <Kestravon/GCString.h>

#include <cstdint>
#include <vector>

namespace Kestravon::GenApi {

struct INode;
struct IValue;

// How a node may be accessed right now.
enum EAccessMode : int32_t {
  NI = 0,  // not implemented
  NA = 1,  // not available
  WO = 2,  // write only
  RO = 3,  // read only
  RW = 4,  // read and write
  _UndefinedAccesMode = 5,
};

// Who should see a feature in a user interface.
enum EVisibility : int32_t {
  Beginner = 0,
  Expert = 1,
  Guru = 2,
  Invisible = 3,
  _UndefinedVisibility = 99,
};

// How register values are kept between accesses.
enum ECachingMode : int32_t {
  NoCache = 0,       // every read goes to the device
  WriteThrough = 1,  // a write also fills the cache
  WriteAround = 2,   // a write empties the cache; the next read fills it
  _UndefinedCachingMode = 3,
};

// Whether a name is vendor specific or a standard feature name.
enum ENameSpace : int32_t {
  Custom = 0,
  Standard = 1,
  _UndefinedNameSpace = 2,
};

// The transport standard whose names a description file uses.
enum EStandardNameSpace : int32_t {
  None = 0,
  IIDC = 1,
  GEV = 2,
  CL = 3,
  USB = 4,
  _UndefinedStandardNameSpace = 5,
};

// How a number is meant to be shown and edited.
enum ERepresentation : int32_t {
  Linear = 0,
  Logarithmic = 1,
  Boolean = 2,
  PureNumber = 3,
  HexNumber = 4,
  IPV4Address = 5,
  MACAddress = 6,
  _UndefinedRepresentation = 7,
};

// How a floating-point value is turned into text.
enum EDisplayNotation : int32_t {
  fnAutomatic = 0,
  fnFixed = 1,
  fnScientific = 2,
  _UndefinedEDisplayNotation = 3,
};

// Whether a number has an increment.
enum EIncMode : int32_t {
  noIncrement = 0,
  fixedIncrement = 1,
  listIncrement = 2,
};

// How a converter's value grows with its raw value.
enum ESlope : int32_t {
  Increasing = 0,
  Decreasing = 1,
  Varying = 2,
  Automatic = 3,
  _UndefinedESlope = 4,
};

// Byte order of a register.
enum EEndianess : int32_t {
  BigEndian = 0,
  LittleEndian = 1,
  _UndefinedEndian = 2,
};

// Sign of an integer register.
enum ESign : int32_t {
  Signed = 0,
  Unsigned = 1,
  _UndefinedSign = 2,
};

// The kinds of links between nodes, for INode::GetChildren.
enum ELinkType : int32_t {
  ctParentNodes = 0,            // nodes that have this node as an invalidating child
  ctReadingChildren = 1,        // nodes read when this node's value is computed
  ctWritingChildren = 2,        // nodes a write of this node is passed on to
  ctInvalidatingChildren = 3,   // nodes whose change invalidates this node directly
  ctDependingNodes = 4,         // every node invalidated, directly or not, by this node
  ctTerminalNodes = 5,          // the register-level nodes a write ends in
  ctValueChangingChildren = 6,  // the children the value itself is computed from
};

// When a node callback is delivered (see CNodeCallback).
enum ECallbackType : int32_t {
  cbPostInsideLock = 1,   // while the node map's lock is still held
  cbPostOutsideLock = 2,  // after the lock has been released
};

// Three-part version number.
struct KESTRAVON_API Version_t {
  uint16_t Major = 0;
  uint16_t Minor = 0;
  uint16_t SubMinor = 0;
};

// Identifies a registered callback; never 0 for a registered one.
using CallbackHandleType = int64_t;

// Lists the engine fills. Pointers stay valid as long as the node map lives.
using NodeList_t = std::vector<INode*>;
using FeatureList_t = std::vector<IValue*>;
using StringList_t = std::vector<GenICam::gcstring>;
using gcstring_vector = StringList_t;

}  // namespace Kestravon::GenApi
