// TestFactory: the library's one block factory.  It turns a block type
// string into a reactor block or a parameter block.
#pragma once
#include "kolv/zel.h"
#include "shell/block_type.h"

class TestFactory : public ZELBlkFactory {
 public:
  void destroy_factory() override;
  ZELEOBlock* create_block(const char* blockName, const block_request* request) override;
  const char* factory_name() override;
  const char* error_text() override;
  void* null_answer() override;
};
