// TestFactory: the library's one block factory.  It turns a block type
// string into a reactor block or a parameter block.
#pragma once
#include <string>

#include "kolv/zel.h"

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

class TestFactory : public ZELBlkFactory {
 public:
  void destroy_factory() override;
  ZELEOBlock* create_block(const char* blockName, const block_request* request) override;
  const char* factory_name() override;
  const char* error_text() override;
  void* null_answer() override;
};
