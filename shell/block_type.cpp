#include "shell/block_type.h"

#include <cstdint>
#include <vector>

#include "kolv/zel.h"
#include "shell/strings.h"

bool read_type_integer(const std::string& piece, int& value) {
  std::size_t i = 0;
  while (i < piece.size() && is_blank_byte(piece[i])) ++i;
  bool negative = false;
  if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) negative = piece[i++] == '-';
  std::int64_t magnitude = 0;
  for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (piece[i] - '0');
    if (magnitude > std::int64_t{INT32_MAX} + 1) return false;
  }
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > INT32_MAX || signedValue < INT32_MIN) return false;
  value = static_cast<int>(signedValue);
  return true;
}

BlockTypeRequest parse_block_type(const char* type, int requestKind) {
  BlockTypeRequest request;
  const std::vector<std::string> pieces = split(type ? type : "", ",");
  if (pieces.empty() || requestKind != kBlockRequestKind) return request;
  const std::string first = to_upper(pieces[0]);
  if (first == "KZEORXRPAR") {
    request.kind = BlockTypeRequest::Parameter;
    return request;
  }
  if (first != "KZEORXR") return request;
  request.kind = BlockTypeRequest::Reactor;

  // -1 marks "not given": it is below every lower limit, so the defaults
  // below replace it.
  int v[6] = {-1, -1, -1, -1, -1, -1};
  const std::size_t given = pieces.size() == 3 ? 2 : pieces.size() == 7 ? 6 : 0;
  for (std::size_t k = 0; k < given; ++k) read_type_integer(pieces[k + 1], v[k]);

  ReactorTypeIntegers& r = request.integers;
  r.minLumpCarbon = v[0] < 1 ? 19 : v[0];
  r.lumpCarbonInterval = v[1] < 1 ? 4 : v[1];
  r.energyMode = v[2] < 0 ? 1 : v[2];
  r.maxCarbon = v[3] < 0 ? 40 : v[3];
  r.maxTb = v[4] < 0 ? 800 : v[4];
  r.maxDbe = v[5] < 0 ? 18 : v[5];
  return request;
}
