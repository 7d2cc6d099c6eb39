/*
 * Picks the wrapper class for a native node by testing which native interfaces the object
 * implements. MakeWrapper walks a fixed table from top to bottom; each row pairs a test with a
 * function that builds one wrapper type, and the first test that succeeds ends the search. A node
 * that no row accepts is logged by type name and yields null.
 */
#include "Detail/NodeFactory.h"

#include <Kestravon/GenApi/EnumEntryNode.h>
#include <Kestravon/GenApi/IBoolean.h>
#include <Kestravon/GenApi/ICategory.h>
#include <Kestravon/GenApi/ICommand.h>
#include <Kestravon/GenApi/IEnumeration.h>
#include <Kestravon/GenApi/IFloat.h>
#include <Kestravon/GenApi/IInteger.h>
#include <Kestravon/GenApi/INode.h>
#include <Kestravon/GenApi/IPort.h>
#include <Kestravon/GenApi/IRegister.h>
#include <Kestravon/GenApi/IString.h>
#include <KestravonNET/GenApi/BoolNode.h>
#include <KestravonNET/GenApi/Category.h>
#include <KestravonNET/GenApi/Command.h>
#include <KestravonNET/GenApi/EnumEntry.h>
#include <KestravonNET/GenApi/Enumeration.h>
#include <KestravonNET/GenApi/Float.h>
#include <KestravonNET/GenApi/Integer.h>
#include <KestravonNET/GenApi/PortNode.h>
#include <KestravonNET/GenApi/Register.h>
#include <KestravonNET/GenApi/StringNode.h>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "Detail/NodeLog.h"

namespace KestravonNET::GenApi::Detail {

namespace native = ::Kestravon::GenApi;

namespace {

// Tests the run-time type, so a node may satisfy several of these tests at once.
template <class T>
bool Is(native::INode* node) {
  return dynamic_cast<T*>(node) != nullptr;
}

template <class W>
std::shared_ptr<INode> Make(const std::shared_ptr<GenApi::NodeMap>& map, native::INode* node) {
  return std::make_shared<W>(map, node);
}

// The run-time type name of a native object, demangled where possible.
std::string TypeName(const native::INode& node) {
  // The argument is a reference to a polymorphic type, so typeid names the object's actual class
  // and not INode.
  const char* mangled = typeid(node).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
  // __cxa_demangle allocates its result with malloc, so it must be released with free, after the
  // text has been copied into name. Freeing null after a failed demangling does nothing.
  std::free(demangled);
  return name;
}

struct Row {
  bool (*matches)(native::INode*);
  std::shared_ptr<INode> (*make)(const std::shared_ptr<GenApi::NodeMap>&, native::INode*);
};

// Rows that use this must stand above the single-interface row of the same value kind. An integer
// that is also a register would otherwise stop at the plain Integer row and never become an
// IntReg.
template <class A, class B>
bool Both(native::INode* node) {
  return Is<A>(node) && Is<B>(node);
}

// The order decides which wrapper a node of several kinds gets.
constexpr Row kRows[] = {
    {Both<native::IInteger, native::IRegister>, Make<IntReg>},
    {Is<native::IInteger>, Make<Integer>},
    {Both<native::IString, native::IRegister>, Make<StringReg>},
    {Is<native::IString>, Make<StringNode>},
    {Is<native::IEnumeration>, Make<Enumeration>},
    {Is<native::IBoolean>, Make<BoolNode>},
    {Is<native::ICategory>, Make<Category>},
    {Both<native::IFloat, native::IRegister>, Make<FloatReg>},
    {Is<native::IFloat>, Make<Float>},
    {Is<native::ICommand>, Make<Command>},
    {Is<native::IPort>, Make<PortNode>},
    {Is<native::IRegister>, Make<Register>},
    {Is<native::EnumEntryNode>, Make<EnumEntry>},
};

}  // namespace

std::shared_ptr<INode> MakeWrapper(const std::shared_ptr<GenApi::NodeMap>& map, native::INode* node) {
  // Handled before the table because every row test fails on null, and TypeName would then
  // dereference it.
  if (node == nullptr) return std::make_shared<Node>(map, nullptr);
  for (const Row& row : kRows) {
    if (row.matches(node)) return row.make(map, node);
  }
  LogDebug("Node type '" + TypeName(*node) + "' not implemented");
  return nullptr;
}

}  // namespace KestravonNET::GenApi::Detail
