/*
 * Implements the host side of blocks, their ports and the factories that create them. A block owns
 * its ports and finds them by name without regard to case, while the library holds factories in
 * registration order and asks them in turn for a new block. Most calls report failure through a
 * nonzero return, a null pointer or a status of 1. The default hooks mainly set such a status, so
 * a block has to override those it supports.
 */
#include "kolv/zel.h"

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

IZELResidual::~IZELResidual() = default;
ZELEOBlock::~ZELEOBlock() = default;
ZELBlkFactory::~ZELBlkFactory() = default;

zel_port::zel_port(std::string name, int type, int direction, int basis)
    : name_(std::move(name)), type_(type), direction_(direction), basis_(basis) {}

int zel_port::var_resize(int n) {
  if (n < 0) return 1;
  // Growing keeps the positions already set and gives the new entries 0; shrinking drops the tail.
  // A negative n is refused above and leaves the list as it was.
  positions_.resize(static_cast<std::size_t>(n), 0);
  return 0;
}

int zel_port::var_set(int entry, int position) {
  if (entry < 0 || entry >= var_count()) return 1;
  positions_[static_cast<std::size_t>(entry)] = position;
  return 0;
}

int zel_port::var_at(int entry) const {
  if (entry < 0 || entry >= var_count()) return -1;
  return positions_[static_cast<std::size_t>(entry)];
}

zel_port* zelport_create(const char* name, int type, int direction, int basis) {
  return new zel_port(name ? name : "", type, direction, basis);
}

ZELEOBlockImpl::ZELEOBlockImpl(const char* blockName) : name_(blockName ? blockName : "") {}
ZELEOBlockImpl::~ZELEOBlockImpl() = default;

const char* ZELEOBlockImpl::name() const { return name_.c_str(); }

void ZELEOBlockImpl::res(int, long long& status) { status = 1; }

void ZELEOBlockImpl::inq_matrix(vxvarlst_t*& variables, vxattrdict_t*& equations, vx_jac_t*& jacobian) {
  variables = variables_;
  equations = equations_;
  jacobian = jacobian_;
}

// Takes ownership of the port. One whose name matches apart from case replaces the old port in the
// same slot, which deletes the old object, so pointers to it from port_get become invalid. Adding
// "feed" after "Feed" leaves one port, named "feed". A null port is ignored and still returns 0.
int ZELEOBlockImpl::port_add(zel_port* port) {
  if (!port) return 0;
  std::unique_ptr<zel_port> owned(port);
  for (auto& p : ports_) {
    if (strcasecmp(p->name().c_str(), port->name().c_str()) == 0) {
      p = std::move(owned);
      return 0;
    }
  }
  ports_.push_back(std::move(owned));
  return 0;
}

zel_port* ZELEOBlockImpl::port_get(const char* portName) {
  if (!portName) return nullptr;
  for (auto& p : ports_)
    if (strcasecmp(p->name().c_str(), portName) == 0) return p.get();
  return nullptr;
}

void ZELEOBlockImpl::report(const char* format, ...) const {
  if (!progressSink_ || !format) return;
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf, which only measures, uses up args, so the second pass needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (n > 0) {
    // The extra byte holds the terminator that vsnprintf writes and is cut off afterwards. For
    // "a\nb\n", n is 4 and the buffer 5; with the last line feed dropped, the sink gets "a" and
    // then "b".
    text.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The pointer refers to a string local to this pass of the loop, so a sink that needs the text
    // later must copy it. An empty text still gives one call with an empty line.
    progressSink_(progressContext_, *this, line.c_str());
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

// The host's own bodies of the hooks: a block that does not override one
// provides nothing, and says so; the hook after a solve, which provides
// nothing in any case, is content.
void ZELEOBlockImpl::user_dim(int& variables, int& equations, int& nonzeros, long long& status) {
  variables = equations = nonzeros = 0;
  status = 1;
}
void ZELEOBlockImpl::user_ini(long long& status) { status = 1; }
void ZELEOBlockImpl::user_init(long long& status) { status = 1; }
void ZELEOBlockImpl::user_pat(vx_jac_t*, long long& status) { status = 1; }
void ZELEOBlockImpl::user_post_solve(int, long long& status) { status = 0; }
void ZELEOBlockImpl::user_res(long long& status) { status = 1; }
void ZELEOBlockImpl::user_jac(int, long long& status) { status = 1; }
void ZELEOBlockImpl::user_jac(long long& status) { status = 1; }

ZELFactoryLib::~ZELFactoryLib() {
  // Factories still registered belong to the registry.
  std::vector<ZELBlkFactory*> left;
  // Emptying the member first means that a factory calling Remove while it is destroyed finds
  // nothing to erase and cannot disturb the loop below.
  left.swap(factories_);
  for (ZELBlkFactory* f : left) f->destroy_factory();
}

int ZELFactoryLib::AddFactory(ZELBlkFactory* factory) {
  if (!factory) return 1;
  factories_.push_back(factory);
  return 0;
}

ZELBlkFactory* ZELFactoryLib::Lookup(const char* factoryName) {
  if (!factoryName) return nullptr;
  for (ZELBlkFactory* f : factories_) {
    const char* n = f->factory_name();
    if (n && std::strcmp(n, factoryName) == 0) return f;
  }
  return nullptr;
}

// Only takes the factory off the list without destroying it; from then on the destructor no longer
// reaches it. Returns 1 if it was not registered.
int ZELFactoryLib::Remove(ZELBlkFactory* factory) {
  auto it = std::find(factories_.begin(), factories_.end(), factory);
  if (it == factories_.end()) return 1;
  factories_.erase(it);
  return 0;
}

ZELEOBlock* ZELFactoryLib::CreateBlock(const char* type, const char* blockName, int kind) {
  block_request request{};
  request.type = type ? type : "";
  request.kind = kind;
  // The first factory to return a block wins, so registration order decides between two that
  // accept the same type. The request lives only for this call.
  for (ZELBlkFactory* f : factories_) {
    if (ZELEOBlock* b = f->create_block(blockName, &request)) return b;
  }
  return nullptr;
}
