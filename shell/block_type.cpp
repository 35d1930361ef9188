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

IntegerRead integer_read(const std::string& piece) {
  std::size_t i = 0;
  while (i < piece.size() && is_blank_byte(piece[i])) ++i;
  if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) ++i;
  const std::size_t digits = i;
  while (i < piece.size() && piece[i] >= '0' && piece[i] <= '9') ++i;
  // A fraction without its leading 0 (".5") is a number whose whole part,
  // 0, is read.
  const bool fraction = i + 1 < piece.size() && piece[i] == '.' && piece[i + 1] >= '0' && piece[i + 1] <= '9';
  if (i == digits) return fraction ? IntegerRead::Start : IntegerRead::NotANumber;
  while (i < piece.size() && is_blank_byte(piece[i])) ++i;
  return i == piece.size() ? IntegerRead::Whole : IntegerRead::Start;
}

namespace {

// The lowest value of each integer the factory takes; a lower one leaves
// the default in its place.
constexpr int kLowest[6] = {1, 1, 0, 0, 0, 0};

// Keeps the first kMaxTypeNotes notes, then one that counts the rest.
void cap(std::vector<std::string>& notes) {
  if (notes.size() <= static_cast<std::size_t>(kMaxTypeNotes)) return;
  const std::size_t dropped = notes.size() - static_cast<std::size_t>(kMaxTypeNotes);
  notes.resize(static_cast<std::size_t>(kMaxTypeNotes));
  notes.push_back(std::to_string(dropped) + " more notes not shown");
}

}  // namespace

const char* const kReactorIntegerNames[6] = {"MinLumpCarbon", "LumpCarbonInterval", "EnergyMode", "MaxCarbon", "MaxTb",
                                             "MaxDBE"};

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

  // Two integers or six; with any other count the defaults stand and every
  // piece after the type name is passed over.
  std::vector<std::string>& notes = request.notes;
  const std::size_t given = pieces.size() - 1;
  if (given != 2 && given != 6) {
    for (std::size_t k = 1; k < pieces.size(); ++k)
      notes.push_back(shown_piece(pieces[k]) + " ignored: a reactor type string gives 2 integers or 6, not " +
                      std::to_string(given));
    cap(notes);
    return request;
  }
  ReactorTypeIntegers& r = request.integers;
  int* const fields[6] = {&r.minLumpCarbon, &r.lumpCarbonInterval, &r.energyMode, &r.maxCarbon, &r.maxTb, &r.maxDbe};
  for (std::size_t k = 0; k < given; ++k) {
    const std::string& piece = pieces[k + 1];
    request.pieces[k] = piece;
    const std::string what = std::string(kReactorIntegerNames[k]) + " " + shown_piece(piece);
    const std::string stands = " (the default " + std::to_string(*fields[k]) + " stands)";
    int value = 0;
    if (!read_type_integer(piece, value)) {
      notes.push_back(what + " refused: not a 32-bit integer" + stands);
    } else if (value < kLowest[k]) {
      // A piece without digits reads as 0: it is refused as no number, not
      // as a number below the lowest.
      const bool number = integer_read(piece) != IntegerRead::NotANumber;
      notes.push_back(what + " refused: " + (number ? "below " + std::to_string(kLowest[k]) : "not a number") + stands);
    } else {
      *fields[k] = value;
      // The value stands, but a piece it does not stand for whole may not
      // mean what was meant.
      const IntegerRead read = integer_read(piece);
      if (read == IntegerRead::NotANumber) notes.push_back(what + " read as 0: not a number");
      if (read == IntegerRead::Start) notes.push_back(what + " read as " + std::to_string(value));
    }
  }
  return request;
}
