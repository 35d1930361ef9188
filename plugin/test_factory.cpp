/*
 * Makes the blocks the host asks for: the request's type and kind are parsed, and the result picks
 * a reactor block, a parameter block or null.
 */
#include "plugin/test_factory.h"

#include "parblock/kzeorxr_par.h"
#include "reactor/kzeorxr.h"

// Valid only for a factory made with new, as zeldll_init makes it.
void TestFactory::destroy_factory() { delete this; }

ZELEOBlock* TestFactory::create_block(const char* blockName, const block_request* request) {
  if (!request) return nullptr;
  const BlockTypeRequest what = parse_block_type(request->type, request->kind);
  switch (what.kind) {
    case BlockTypeRequest::Reactor:
      // The six integers, and the parse's notes on those it passed over.
      return new KZEORXR(blockName, what);
    case BlockTypeRequest::Parameter:
      return new KZEORXRPar(blockName);
    case BlockTypeRequest::None:
      break;
  }
  return nullptr;
}

const char* TestFactory::factory_name() { return "KZEORXR"; }
const char* TestFactory::error_text() { return "KZModel block creation failed"; }
void* TestFactory::null_answer() { return nullptr; }
