#pragma once
// The public value interfaces on top of a node kind's internal operations.
// Each public call is one map operation (NodeMapImpl::Run): it checks the
// access mode, range-checks where asked to, calls the kind's ReadInt /
// WriteFloat / ReadText ... and, after a write, announces the change. A
// verified write of a readable node reads the value back from the device, so
// the caches hold what the device made of it.

#include <Kestravon/GenApi/IFloat.h>
#include <Kestravon/GenApi/IInteger.h>
#include <Kestravon/GenApi/IString.h>

#include "genapi/LoadContext.h"
#include "genapi/NodeMapImpl.h"
#include "genapi/TextParse.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace Kestravon::GenApi::Detail {

template <class Base>
class IntegerFace : public Base, public virtual IInteger {
 public:
  using Base::Base;

  INode* GetNode() override { return this; }
  void SetValue(int64_t Value, bool Verify = true) override {
    this->Run([&] {
      this->CheckWritable();
      if (Verify) this->VerifyInt(Value);
      this->WriteInt(Value, Verify);
      this->Map().Changed(this, false);
      if (Verify && this->Access() == RW) this->ReadInt(false, true);
    });
  }
  int64_t GetValue(bool Verify = false, bool IgnoreCache = false) override {
    return this->Run([&] {
      this->CheckReadable();
      const int64_t value = this->ReadInt(Verify, IgnoreCache);
      if (Verify) this->VerifyInt(value);
      return value;
    });
  }
  int64_t GetMin() override {
    return this->Run([&] { return this->IntMin(); });
  }
  int64_t GetMax() override {
    return this->Run([&] { return this->IntMax(); });
  }
  EIncMode GetIncMode() override { return validValues_.empty() ? fixedIncrement : listIncrement; }
  std::vector<int64_t> GetListOfValidValues(bool Bounded = true) override {
    if (!Bounded) return validValues_;
    return this->Run([&] {
      const int64_t min = this->IntMin(), max = this->IntMax();
      std::vector<int64_t> bounded;
      for (int64_t v : validValues_)
        if (v >= min && v <= max) bounded.push_back(v);
      return bounded;
    });
  }
  const std::vector<int64_t>* ValidValues() const override { return validValues_.empty() ? nullptr : &validValues_; }
  int64_t GetInc() override {
    return this->Run([&] { return this->IntInc(); });
  }
  ERepresentation GetRepresentation() override { return this->Representation(); }
  GenICam::gcstring GetUnit() const override { return this->UnitText(); }
  GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override {
    return FormatInteger(GetValue(Verify, IgnoreCache), this->Representation());
  }
  void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override {
    const auto value = ParseIntegerText(ValueStr, this->Representation());
    if (!value) GENAPI_THROW(this, GENICAM_ERR_INVALID_ARGUMENT, "'" + ValueStr.str() + "' is not an integer");
    SetValue(*value, Verify);
  }
  bool IsValueCacheValid() const override {
    return this->Run([&] { return this->ValueCacheValid(); });
  }

 protected:
  // ValidValueSet: values separated by ';', ',' or blanks, kept sorted.
  void ConfigureValidValues(const XmlElement& e, LoadContext& context) {
    validValues_.clear();
    std::string_view text = e.text;
    while (!text.empty()) {
      const size_t start = text.find_first_not_of("; ,\t\r\n");
      if (start == std::string_view::npos) break;
      text.remove_prefix(start);
      const size_t end = std::min(text.find_first_of("; ,\t\r\n"), text.size());
      validValues_.push_back(context.ParseInt(e, text.substr(0, end)));
      text.remove_prefix(end);
    }
    if (validValues_.empty()) context.Fail(e, "ValidValueSet has no values");
    std::sort(validValues_.begin(), validValues_.end());
    validValues_.erase(std::unique(validValues_.begin(), validValues_.end()), validValues_.end());
  }

 private:
  std::vector<int64_t> validValues_;
};

template <class Base>
class FloatFace : public Base, public virtual IFloat {
 public:
  using Base::Base;

  INode* GetNode() override { return this; }
  void SetValue(double Value, bool Verify = true) override {
    this->Run([&] {
      this->CheckWritable();
      if (Verify) this->VerifyFloat(Value);
      this->WriteFloat(Value, Verify);
      this->Map().Changed(this, false);
      if (Verify && this->Access() == RW) this->ReadFloat(false, true);
    });
  }
  double GetValue(bool Verify = false, bool IgnoreCache = false) override {
    return this->Run([&] {
      this->CheckReadable();
      const double value = this->ReadFloat(Verify, IgnoreCache);
      if (Verify) this->VerifyFloat(value);
      return value;
    });
  }
  double GetMin() override {
    return this->Run([&] { return this->FloatMin(); });
  }
  double GetMax() override {
    return this->Run([&] { return this->FloatMax(); });
  }
  bool HasInc() override {
    return this->Run([&] { return this->FloatHasInc(); });
  }
  EIncMode GetIncMode() override { return HasInc() ? fixedIncrement : noIncrement; }
  double GetInc() override {
    return this->Run([&] {
      if (!this->FloatHasInc()) GENAPI_THROW(this, GENICAM_ERR_ACCESS, "The node has no increment");
      return this->FloatInc();
    });
  }
  ERepresentation GetRepresentation() override { return this->Representation(); }
  GenICam::gcstring GetUnit() const override { return this->UnitText(); }
  EDisplayNotation GetDisplayNotation() const override { return this->Notation(); }
  int64_t GetDisplayPrecision() const override { return this->Precision(); }
  GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override {
    return FormatFloat(GetValue(Verify, IgnoreCache), this->Notation(), this->Precision());
  }
  void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override {
    const auto value = ParseFloat(ValueStr);
    if (!value) GENAPI_THROW(this, GENICAM_ERR_INVALID_ARGUMENT, "'" + ValueStr.str() + "' is not a number");
    SetValue(*value, Verify);
  }
  bool IsValueCacheValid() const override {
    return this->Run([&] { return this->ValueCacheValid(); });
  }
};

template <class Base>
class StringFace : public Base, public virtual IString {
 public:
  using Base::Base;

  INode* GetNode() override { return this; }
  void SetValue(const GenICam::gcstring& Value, bool Verify = true) override {
    this->Run([&] {
      this->CheckWritable();
      if (Verify && static_cast<int64_t>(Value.size()) > this->TextMaxLength())
        GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE,
                     "Text of " + std::to_string(Value.size()) + " characters is longer than " +
                         std::to_string(this->TextMaxLength()));
      this->WriteText(Value, Verify);
      this->Map().Changed(this, false);
      if (Verify && this->Access() == RW) this->ReadText(false, true);
    });
  }
  GenICam::gcstring GetValue(bool Verify = false, bool IgnoreCache = false) override {
    return this->Run([&] {
      this->CheckReadable();
      return this->ReadText(Verify, IgnoreCache);
    });
  }
  int64_t GetMaxLength() override {
    return this->Run([&] { return this->TextMaxLength(); });
  }
  GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override {
    return GetValue(Verify, IgnoreCache);
  }
  void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override { SetValue(ValueStr, Verify); }
  bool IsValueCacheValid() const override {
    return this->Run([&] { return this->ValueCacheValid(); });
  }
};

}  // namespace Kestravon::GenApi::Detail
