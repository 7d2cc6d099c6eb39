#pragma once
// Every cap the library applies to outside input, in one place.

#include <cstddef>
#include <cstdint>

namespace Kestravon::Limits {

// GenICam XML, after decompression; zip entries are read with this cap.
inline constexpr uint64_t kMaxXmlBytes = 64ull * 1024 * 1024;
// Element nesting of XML, and depth of node references and formulas.
inline constexpr uint32_t kMaxNestingDepth = 256;
inline constexpr uint32_t kMaxReferenceDepth = 256;
// Deviations from the schema that one load lists and logs one by one; the
// rest are counted in one last entry (they still take effect).
inline constexpr uint32_t kMaxListedDeviations = 10000;
// One register's length.
inline constexpr uint64_t kMaxRegisterBytes = 16ull * 1024 * 1024;
// Image geometry; sizes are computed in checked 64-bit arithmetic.
inline constexpr uint32_t kMaxImageWidth = 65535;
inline constexpr uint32_t kMaxImageHeight = 65535;
// A port access longer than this is refused before anything is allocated.
inline constexpr uint64_t kMaxPortLength = 0x7FFFFFFFull;
// Entries one action command can report.
inline constexpr uint32_t kMaxActionCommandResults = 1024;
// A logging property file after environment-variable expansion; a larger one
// is a configuration failure.
inline constexpr uint64_t kMaxLogPropertyBytes = 16ull * 1024 * 1024;

// Formulas of SwissKnife and Converter nodes: the text of a formula or of one
// of its Expressions, the tokens after Expressions are substituted, the
// evaluation stack a formula may need, and the distinct variables it reads.
inline constexpr uint32_t kMaxFormulaLength = 64 * 1024;
inline constexpr uint32_t kMaxFormulaTokens = 64 * 1024;
inline constexpr uint32_t kMaxFormulaStackDepth = 1024;
inline constexpr uint32_t kMaxFormulaVariables = 1024;

}  // namespace Kestravon::Limits
