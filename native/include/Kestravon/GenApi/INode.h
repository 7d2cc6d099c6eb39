#pragma once
// What every node of a node map answers about itself. Every text is
// Windows-1252. Every operation that touches node values takes the map's lock.

#include <Kestravon/Export.h>
#include <Kestravon/GCString.h>
#include <Kestravon/GenApi/IBase.h>
#include <Kestravon/GenApi/ISelector.h>
#include <Kestravon/GenApi/Types.h>

#include <cstdint>

namespace Kestravon::GenApi {

struct INodeMap;
class CNodeCallback;

struct KESTRAVON_API INode : virtual IBase, virtual ISelector {
  // The plain name, or with FullQualified "Std::<name>" for a standard name
  // and "Cust::<name>" for a custom one.
  virtual GenICam::gcstring GetName(bool FullQualified = false) const = 0;
  virtual ENameSpace GetNameSpace() const = 0;
  // The natural visibility combined with any imposed one (the stricter wins).
  virtual EVisibility GetVisibility() const = 0;
  // Marks the node's cached value stale, and that of every node depending on
  // it; fires their callbacks.
  virtual void InvalidateNode() = 0;
  // True when the node's value may be cached: its own caching mode is not
  // NoCache and so is that of everything it is computed from.
  virtual bool IsCachable() const = 0;
  virtual ECachingMode GetCachingMode() const = 0;
  // In milliseconds; -1 when the node is not polled.
  virtual int64_t GetPollingTime() const = 0;
  virtual GenICam::gcstring GetToolTip() const = 0;
  virtual GenICam::gcstring GetDescription() const = 0;
  // The DisplayName element, or the name when there is none.
  virtual GenICam::gcstring GetDisplayName() const = 0;
  virtual GenICam::gcstring GetDocuURL() const = 0;
  virtual bool IsDeprecated() const = 0;
  // The name the node map was created with.
  virtual GenICam::gcstring GetDeviceName() const = 0;
  // The nodes linked to this one by the given kind of link (replaces the
  // list's contents).
  virtual void GetChildren(NodeList_t& children, ELinkType linkType = ctReadingChildren) const = 0;
  // The nodes that have this node as an invalidating child (ctParentNodes).
  virtual void GetParents(NodeList_t& parents) const = 0;
  // Registers a callback; the node map owns it from now on and destroys it
  // when it is deregistered or the map is destroyed. Returns a non-zero handle.
  virtual CallbackHandleType RegisterCallback(CNodeCallback* pCallback) = 0;
  // Deregisters and destroys a callback; false for an unknown handle.
  virtual bool DeregisterCallback(CallbackHandleType hCallback) = 0;
  virtual INodeMap* GetNodeMap() const = 0;
  // The EventID element as written (hex digits), or empty.
  virtual GenICam::gcstring GetEventID() const = 0;
  virtual bool IsStreamable() const = 0;
  // The names of the properties given in the description, each once, in
  // document order.
  virtual void GetPropertyNames(gcstring_vector& PropertyNames) const = 0;
  // One property: the values of all elements of that name, separated by tabs,
  // and their distinguishing attributes (Name, Index, Offset), likewise. False
  // when the node has no such property.
  virtual bool GetProperty(const GenICam::gcstring& PropertyName, GenICam::gcstring& ValueStr,
                           GenICam::gcstring& AttributeStr) const = 0;
  // Restricts the access mode further (the result is the intersection).
  virtual void ImposeAccessMode(EAccessMode ImposedAccessMode) = 0;
  // Makes the visibility at least as strict as the given one.
  virtual void ImposeVisibility(EVisibility ImposedVisibility) = 0;
  // The pAlias and pCastAlias nodes, or null.
  virtual INode* GetAlias() const = 0;
  virtual INode* GetCastAlias() const = 0;
  // True for nodes that are features (they implement a value interface).
  virtual bool IsFeature() const = 0;
};

}  // namespace Kestravon::GenApi
