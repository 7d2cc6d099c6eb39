/*
 * Covers the Exception family: its messages, copying and re-raising, and the keyed data an
 * exception carries. A message comes from the caller or from a default, with a parameter or object
 * name appended where one is known. Clone and Rethrow are called through the base and must keep
 * the most derived type. The last tests treat ExceptionData as an ordered map: replacing a value
 * keeps its place, adding an existing key fails, and reading a missing key from a const object
 * throws.
 */
#include <KestravonNET/Runtime/Exceptions.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace KestravonNET::Tests {

// An exception type of another library: it relies on the default message.
class DeviceException : public Runtime::Exception {
 public:
  using Exception::Exception;
  KESTRAVON_EXCEPTION_MEMBERS(DeviceException)
};
// The name given here is the one the default message quotes, as the first test shows.
KESTRAVON_EXCEPTION_DEFINE(DeviceException, "KestravonNET.Tests.DeviceException")

}  // namespace KestravonNET::Tests

namespace KestravonNET::Runtime {
namespace {

using Tests::DeviceException;

TEST(ExceptionMessage, DefaultMessageNamesTheDynamicType) {
  const Exception base;
  EXPECT_EQ(base.Message(), "Exception of type 'KestravonNET.Runtime.Exception' was thrown.");

  const DeviceException derived;
  // Read through the base, the message must still name the derived type, so the name has to be
  // looked up dynamically.
  const Exception& asBase = derived;
  EXPECT_EQ(asBase.Message(), "Exception of type 'KestravonNET.Tests.DeviceException' was thrown.");
  EXPECT_STREQ(asBase.what(), asBase.Message().c_str());
  // The buffer behind what() is computed once and stays put.
  EXPECT_EQ(asBase.what(), asBase.what());
}

TEST(ExceptionMessage, ExplicitMessageIsKeptEvenWhenEmpty) {
  EXPECT_EQ(DeviceException("Device lost").Message(), "Device lost");
  // An empty string counts as a message. Falling back to the default here would make "no message"
  // and "empty message" the same.
  EXPECT_EQ(DeviceException("").Message(), "");
  EXPECT_STREQ(DeviceException("").what(), "");
}

TEST(RuntimeErrors, DefaultMessagesTypeNamesAndDynamicRethrow) {
  // The factory returns a pointer to the base, so the checks below depend on the dynamic type
  // alone. The type is held by reference because type_info cannot be copied; the objects typeid
  // yields last until the program ends.
  struct Case {
    std::function<std::shared_ptr<Exception>()> make;
    const std::type_info& type;
    std::string typeName;
    std::string message;
  };
  // Each row names its type in the factory and again in typeid, and the two have to agree or the
  // clone check fails.
  const std::vector<Case> cases = {
      {[] { return std::make_shared<NullReferenceException>(); }, typeid(NullReferenceException),
       "KestravonNET.Runtime.NullReferenceException", "Object reference not set to an instance of an object."},
      {[] { return std::make_shared<InvalidOperationException>(); }, typeid(InvalidOperationException),
       "KestravonNET.Runtime.InvalidOperationException",
       "Operation is not valid due to the current state of the object."},
      {[] { return std::make_shared<InvalidCastException>(); }, typeid(InvalidCastException),
       "KestravonNET.Runtime.InvalidCastException", "Specified cast is not valid."},
      {[] { return std::make_shared<NotSupportedException>(); }, typeid(NotSupportedException),
       "KestravonNET.Runtime.NotSupportedException", "Specified method is not supported."},
      {[] { return std::make_shared<NotImplementedException>(); }, typeid(NotImplementedException),
       "KestravonNET.Runtime.NotImplementedException", "The method or operation is not implemented."},
      {[] { return std::make_shared<IndexOutOfRangeException>(); }, typeid(IndexOutOfRangeException),
       "KestravonNET.Runtime.IndexOutOfRangeException", "Index was outside the bounds of the array."},
      {[] { return std::make_shared<FormatException>(); }, typeid(FormatException),
       "KestravonNET.Runtime.FormatException", "One of the identified items was in an invalid format."},
      {[] { return std::make_shared<KeyNotFoundException>(); }, typeid(KeyNotFoundException),
       "KestravonNET.Runtime.KeyNotFoundException", "The given key was not present in the dictionary."},
      {[] { return std::make_shared<ArgumentException>(); }, typeid(ArgumentException),
       "KestravonNET.Runtime.ArgumentException", "Value does not fall within the expected range."},
      {[] { return std::make_shared<DuplicateKeyException>(); }, typeid(DuplicateKeyException),
       "KestravonNET.Runtime.DuplicateKeyException", "An item with the same key has already been added."},
      {[] { return std::make_shared<ObjectDisposedException>(); }, typeid(ObjectDisposedException),
       "KestravonNET.Runtime.ObjectDisposedException", "Cannot access a disposed object."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeName);
    const std::shared_ptr<Exception> original = c.make();
    EXPECT_EQ(original->TypeName(), c.typeName);
    EXPECT_EQ(original->Message(), c.message);

    const std::shared_ptr<Exception> clone = original->Clone();
    // On a dereferenced pointer to a polymorphic class, typeid gives the dynamic type. A Clone
    // that copied just the base part would show up here as Exception.
    EXPECT_EQ(typeid(*clone), c.type);
    try {
      // Rethrow has to throw the object as its own type; a plain "throw *clone" would throw the
      // static type Exception. The catch below takes a reference, so nothing is sliced before
      // typeid looks at it.
      clone->Rethrow();
    } catch (const std::exception& caught) {
      EXPECT_EQ(typeid(caught), c.type);
      EXPECT_EQ(std::string(caught.what()), c.message);
    }
  }
}

TEST(ArgumentExceptionMessage, AppendsTheParameterName) {
  struct Case {
    ArgumentException exception;
    std::string paramName;
    std::string message;
  };
  // The suffix is added when the parameter name is not empty, and an inner exception does not
  // change the text.
  const std::vector<Case> cases = {
      {ArgumentException("Bad width", "width"), "width", "Bad width (Parameter 'width')"},
      {ArgumentException("Bad width", ""), "", "Bad width"},
      {ArgumentException("Bad width"), "", "Bad width"},
      {ArgumentException("Bad width", "width", std::make_shared<FormatException>()), "width",
       "Bad width (Parameter 'width')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(c.exception.ParamName(), c.paramName);
    EXPECT_EQ(c.exception.Message(), c.message);
    EXPECT_EQ(std::string(c.exception.what()), c.message);
  }
}

TEST(ObjectDisposedExceptionMessage, NamesTheObjectWhenKnown) {
  const ObjectDisposedException named("Camera");
  EXPECT_EQ(named.ObjectName(), "Camera");
  // The object name goes on a second line, after the default text or the caller's own.
  EXPECT_EQ(named.Message(), "Cannot access a disposed object.\nObject name: 'Camera'.");

  const ObjectDisposedException custom("Camera", "The camera was closed.");
  EXPECT_EQ(custom.Message(), "The camera was closed.\nObject name: 'Camera'.");

  // The typed null pointer selects the constructor that takes a message and an inner exception.
  // The same string on its own would be taken as the object name, as with named above.
  const ObjectDisposedException unnamed("The camera was closed.", std::shared_ptr<const Exception>());
  EXPECT_EQ(unnamed.ObjectName(), "");
  EXPECT_EQ(unnamed.Message(), "The camera was closed.");
}

TEST(ExceptionCopy, CloneKeepsMessageInnerExceptionAndAnIndependentData) {
  const auto inner = std::make_shared<FormatException>("bad digits");
  DuplicateKeyException original("duplicate", "key");
  // Set before the clone is made, so that the clone starts with a copy of this entry.
  original.Data().Set("Node", "Width");
  const Exception& asBase = original;

  const std::shared_ptr<Exception> clone = asBase.Clone();
  ASSERT_NE(dynamic_cast<DuplicateKeyException*>(clone.get()), nullptr);
  EXPECT_EQ(clone->Message(), "duplicate (Parameter 'key')");
  // The clone has its own data: changing Node here must leave the original at Width.
  clone->Data().Set("Node", "Height");
  EXPECT_EQ(std::get<std::string>(original.Data().Get("Node")), "Width");

  const InvalidOperationException outer("outer", inner);
  const std::shared_ptr<Exception> outerClone = outer.Clone();
  ASSERT_NE(outerClone->InnerException(), nullptr);
  // The inner exception is shared and not cloned, so both outer exceptions point to the same
  // object.
  EXPECT_EQ(outerClone->InnerException().get(), inner.get());
  EXPECT_EQ(outerClone->InnerException()->Message(), "bad digits");

  // A stored exception re-raised through the base keeps its most derived type.
  EXPECT_THROW(clone->Rethrow(), DuplicateKeyException);
}

TEST(ExceptionCopy, SlicedCopyAndAssignmentComputeTheirOwnMessage) {
  const ArgumentException argument("Bad width", "width");
  // Calling what() first makes argument compute and hold its text. A copy that took that held text
  // over would still show the parameter suffix.
  ASSERT_STREQ(argument.what(), "Bad width (Parameter 'width')");

  // The copy's dynamic type is plain Exception, so it keeps the message as it was passed in and
  // knows nothing of the parameter name.
  const Exception sliced = argument;
  EXPECT_STREQ(sliced.what(), "Bad width");

  Exception assigned("before");
  // The same order for assignment: the text already held for "before" has to be dropped when the
  // new message arrives.
  ASSERT_STREQ(assigned.what(), "before");
  assigned = Exception("after");
  EXPECT_STREQ(assigned.what(), "after");
}

TEST(ExceptionData, KeepsInsertionOrderAndReplacesInPlace) {
  Exception exception("failed");
  ExceptionData& data = exception.Data();
  data.Set("Node", "Width");
  data.Set("Value", 640);
  data.Set("Code", -1010);
  data.Set("Value", 2048);  // replaced, stays second
  data["Node"] = "Height";  // replaced, stays first
  data["Port"] = 7;         // new, goes last

  // Six writes to four distinct keys leave four entries, in the order in which the keys first
  // appeared.
  const std::vector<std::pair<std::string, ExceptionDataValue>> expected = {
      {"Node", std::string("Height")}, {"Value", 2048}, {"Code", -1010}, {"Port", 7}};
  const std::vector<std::pair<std::string, ExceptionDataValue>> actual(data.begin(), data.end());
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(data.Count(), 4);
  // An integer literal is stored as int32_t, so a reader can fetch it with std::get<int32_t>.
  EXPECT_TRUE(std::holds_alternative<int32_t>(data.Get("Value")));
}

TEST(ExceptionData, AddRejectsAnExistingKeyAndKeepsItsValue) {
  ExceptionData data;
  data.Add("Node", "Width");
  EXPECT_THROW(data.Add("Node", "Height"), DuplicateKeyException);
  // Catching ArgumentException shows that the duplicate-key error can be handled as its base type.
  // FAIL leaves the test if nothing is thrown.
  try {
    data.Add("Node", 1);
    FAIL() << "Add accepted an existing key";
  } catch (const ArgumentException& e) {
    EXPECT_EQ(e.Message(), "An item with the same key has already been added.");
  }
  EXPECT_EQ(data.Count(), 1);
  // Both rejected calls, one with a string and one with an integer, left the first value in place.
  EXPECT_EQ(data.Get("Node"), ExceptionDataValue("Width"));
}

TEST(ExceptionData, MissingKeyThrowsKeyNotFound) {
  // Being const, the object uses the const operator[], which cannot insert and therefore throws.
  // The non-const one adds a missing key, as "Port" shows in the test of insertion order.
  const ExceptionData data;
  EXPECT_FALSE(data.Contains("Node"));
  EXPECT_THROW(data.Get("Node"), KeyNotFoundException);
  EXPECT_THROW(data["Node"], KeyNotFoundException);
}

TEST(ExceptionData, RemoveKeepsTheOrderOfTheRest) {
  ExceptionData data;
  data.Add("a", 1);
  data.Add("b", 2);
  data.Add("c", 3);
  EXPECT_TRUE(data.Remove("b"));
  // Removing an absent key is reported through the result and is not an error.
  EXPECT_FALSE(data.Remove("b"));
  data.Add("b", 4);  // a removed key comes back at the end

  std::vector<std::string> keys;
  for (const auto& [key, value] : data) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "c", "b"}));

  data.Clear();
  EXPECT_EQ(data.Count(), 0);
  EXPECT_EQ(data.begin(), data.end());
}

}  // namespace
}  // namespace KestravonNET::Runtime
