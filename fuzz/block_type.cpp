// Fuzz target: the parse of block type strings.  A reactor request never
// carries an integer below its lower limit; any other request carries the
// defaults and no notes; a request kind other than the block kind asks for
// nothing.  The notes on the integers passed over are few, and hold no
// byte a terminal would act on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kolv/zel.h"
#include "shell/block_type.h"

namespace {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "block type: %s does not hold\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The factory receives a C string: it ends at the first zero byte.
  const std::string type(reinterpret_cast<const char*>(data), size);
  const BlockTypeRequest request = parse_block_type(type.c_str(), kBlockRequestKind);
  const ReactorTypeIntegers& r = request.integers;
  if (request.kind == BlockTypeRequest::Reactor) {
    require(r.minLumpCarbon >= 1, "minLumpCarbon >= 1");
    require(r.lumpCarbonInterval >= 1, "lumpCarbonInterval >= 1");
    require(r.energyMode >= 0, "energyMode >= 0");
    require(r.maxCarbon >= 0, "maxCarbon >= 0");
    require(r.maxTb >= 0, "maxTb >= 0");
    require(r.maxDbe >= 0, "maxDbe >= 0");
    require(request.notes.size() <= static_cast<std::size_t>(kMaxTypeNotes) + 1, "at most kMaxTypeNotes + 1 notes");
    for (const std::string& note : request.notes)
      for (const char c : note)
        require(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f, "printable notes");
  } else {
    require(request.notes.empty(), "no notes outside a reactor request");
    for (const std::string& piece : request.pieces) require(piece.empty(), "no pieces outside a reactor request");
    const ReactorTypeIntegers defaults;
    require(r.minLumpCarbon == defaults.minLumpCarbon && r.lumpCarbonInterval == defaults.lumpCarbonInterval &&
                r.energyMode == defaults.energyMode && r.maxCarbon == defaults.maxCarbon &&
                r.maxTb == defaults.maxTb && r.maxDbe == defaults.maxDbe,
            "defaults outside a reactor request");
  }

  require(parse_block_type(type.c_str(), kBlockRequestKind + 1).kind == BlockTypeRequest::None,
          "another request kind asks for nothing");

  int value = 7;
  if (!read_type_integer(type, value)) require(value == 7, "an integer out of range leaves the value untouched");
  return 0;
}
