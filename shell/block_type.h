// Block type strings: what a type string handed to the library's factory
// asks for.  Pure parsing; the factory itself lives with the plug-in, the
// one layer that knows both block types.
#pragma once
#include <array>
#include <string>
#include <vector>

// The six integers a reactor type string can carry, in this order.
struct ReactorTypeIntegers {
  int minLumpCarbon = 19;
  int lumpCarbonInterval = 4;
  int energyMode = 1;
  int maxCarbon = 40;
  int maxTb = 800;
  int maxDbe = 18;
};

// The integers' names, in the order of ReactorTypeIntegers, as the
// settings file "KZRXRCfg.dat" spells its keys of the same meaning.
extern const char* const kReactorIntegerNames[6];

// What a block type string asks for.
struct BlockTypeRequest {
  enum Kind { None, Reactor, Parameter };
  Kind kind = None;
  ReactorTypeIntegers integers;  // defaults applied; meaningful for Reactor
  // Reactor only: the piece of each integer the string gives, taken or
  // refused, in the order of ReactorTypeIntegers; "" for those it does not
  // give (all six for a count other than 2 or 6).
  std::array<std::string, 6> pieces;
  // Reactor only: one line for each piece passed over and for each piece
  // read in part, in the order of the pieces: "25 ignored: a reactor type
  // string gives 2 integers or 6, not 3", "MinLumpCarbon 0 refused: below 1
  // (the default 19 stands)", "MaxCarbon 30x read as 30".  At most
  // kMaxTypeNotes of them, then one that counts the rest.
  std::vector<std::string> notes;
};
constexpr int kMaxTypeNotes = 20;

// Parses a type string as create_block does: pieces at ",", empty pieces
// dropped, the first upper-cased and compared with "KZEORXR" and
// "KZEORXRPAR"; a request kind other than 2 asks for nothing.
BlockTypeRequest parse_block_type(const char* type, int requestKind);

// Reads an integer as the C library's atoi does (leading white space, a
// sign, digits up to the first other byte; 0 for text that does not start
// with a number).  A value outside the 32-bit range counts as not given:
// the answer is false and value is untouched.
bool read_type_integer(const std::string& piece, int& value);

// How much of a piece the integer read_type_integer reads stands for: all
// of it (white space around it aside), its start only ("30x", "2.5", ".5"),
// or nothing (no number at its start: it reads 0).
enum class IntegerRead { Whole, Start, NotANumber };
IntegerRead integer_read(const std::string& piece);
