// Block type strings: what a type string handed to the library's factory
// asks for.  Pure parsing; the factory itself lives with the plug-in, the
// one layer that knows both block types.
#pragma once
#include <string>

// The six integers a reactor type string can carry, in this order.
struct ReactorTypeIntegers {
  int minLumpCarbon = 19;
  int lumpCarbonInterval = 4;
  int energyMode = 1;
  int maxCarbon = 40;
  int maxTb = 800;
  int maxDbe = 18;
};

// What a block type string asks for.
struct BlockTypeRequest {
  enum Kind { None, Reactor, Parameter };
  Kind kind = None;
  ReactorTypeIntegers integers;  // defaults applied; meaningful for Reactor
};

// Parses a type string as create_block does: pieces at ",", empty pieces
// dropped, the first upper-cased and compared with "KZEORXR" and
// "KZEORXRPAR"; a request kind other than 2 asks for nothing.
BlockTypeRequest parse_block_type(const char* type, int requestKind);

// Reads an integer as the C library's atoi does (leading white space, a
// sign, digits up to the first other byte; 0 for text that does not start
// with a number).  A value outside the 32-bit range counts as not given:
// the answer is false and value is untouched.
bool read_type_integer(const std::string& piece, int& value);
